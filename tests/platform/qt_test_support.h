#pragma once

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <functional>

#include "platform/services.h"
#include "platform/testing.h"

// Answerers that fail the running test; the main installs them, fixtures put them back.
void InstallUnexpectedAnswerers();

// Serves the window's messages until the condition holds or the time is up.
inline bool ServeUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
