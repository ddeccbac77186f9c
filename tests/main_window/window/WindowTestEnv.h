#pragma once
// Shared set-up of the window tests: every test program runs with HOME and the
// XDG folders pointing into a temporary folder (file-manager verbs, thumbnail
// cache, configuration), its settings store on a file in that folder, and an
// URL opener that only records, so that no test touches the real home or opens
// a browser. The windows get them through Services().

#include "main_window/WindowServices.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace WindowTestEnv {

// The temporary home of this test program.
QString Home();
// The settings file the window uses ("zelksearch.ini" in Home()).
QString SettingsFile();
// The module "General" of the test's settings store on SettingsFile().
TZelkAppModule* Settings();
// The addresses the program asked to open, in order.
QStringList& OpenedUrls();
// The test's settings, the recording opener and the verbs under Home().
TWindowServices Services();

// Starts the settings store afresh on an empty settings file.
void ResetSettings();

// Prepares the environment, runs the tests of Object with a QApplication.
int Run(QObject& Object, int Argc, char** Argv);

}  // namespace WindowTestEnv

#define ZELK_WINDOW_TEST_MAIN(TestClass)          \
  int main(int argc, char** argv) {               \
    TestClass Tests;                              \
    return WindowTestEnv::Run(Tests, argc, argv); \
  }
