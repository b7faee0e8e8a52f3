#pragma once
// One offscreen QApplication for the suite, made on first use on the main thread.
#include <QApplication>
#include <QtGlobal>

inline QApplication& QtTestApp() {
  static int argc = 1;
  static char name[] = "karaoke_qt_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: at exit Qt's own globals may already be gone.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
