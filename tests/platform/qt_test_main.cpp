// The widgets need an application object before any test runs; without a display of their
// own the tests use Qt's offscreen platform. Nothing modal may wait for a person: a message
// box or dialog that a test did not expect fails it and is cancelled.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/platform/qt_test_support.h"

void InstallUnexpectedAnswerers() {
    platform_testing::AnswerMessageBoxes([](const platform_testing::TShownBox& box) {
        ADD_FAILURE() << "unexpected message box: " << box.caption << ": " << box.text;
        return int(IDCANCEL);
    });
    platform_testing::AnswerFileDialogs([](const platform_testing::TFileDialogShown&) {
        ADD_FAILURE() << "unexpected file dialog";
        return std::optional<std::string>();
    });
    platform_testing::AnswerDialogs([](int id, QDialog&) {
        ADD_FAILURE() << "unexpected dialog " << id;
        return int(IDCANCEL);
    });
    platform_testing::AnswerChoices([](const platform_testing::TChoiceShown& shown) {
        ADD_FAILURE() << "unexpected choice: " << shown.caption;
        return -1;
    });
}

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallUnexpectedAnswerers();
    return RUN_ALL_TESTS();
}
