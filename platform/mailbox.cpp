#include "platform/mailbox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace mailbox {

namespace {

// How often the window's thread looks for work.
constexpr int kCollectIntervalMs = 10;

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::deque<std::function<void()>>& Tasks() {
    static std::deque<std::function<void()>> tasks;
    return tasks;
}

QPointer<QTimer>& Timer() {
    static QPointer<QTimer> timer;
    return timer;
}

}  // namespace

// Set once by Start, before other threads exist; they compare with it without asking Qt.
std::thread::id windowThread;

bool OnWindowThread() {
    // Other threads get their answer without calling Qt.
    if (windowThread != std::thread::id() && std::this_thread::get_id() != windowThread)
        return false;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    if (windowThread != std::thread::id()) return std::this_thread::get_id() == windowThread;
    return QThread::currentThread() == app->thread();
}

void Start() {
    if (!OnWindowThread() || Timer()) return;
    windowThread = std::this_thread::get_id();
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] { Collect(); });
    timer->start(kCollectIntervalMs);
    Timer() = timer;
}

void Post(std::function<void()> task) {
    if (OnWindowThread()) {
        Collect();  // keep the order of what other threads left before
        task();
        return;
    }
    std::lock_guard<std::mutex> lock(Lock());
    Tasks().push_back(std::move(task));
}

void Call(const std::function<void()>& task) {
    if (OnWindowThread()) {
        Post(task);
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    Post([&task, &done] {
        task();
        done.set_value();
    });
    finished.wait();
}

void Collect() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(Lock());
            if (Tasks().empty()) return;
            task = std::move(Tasks().front());
            Tasks().pop_front();
        }
        task();
    }
}

}  // namespace mailbox
