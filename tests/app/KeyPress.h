#pragma once
// A key pressed in a window of the shell, as a user presses it (QtTest).
#include <QApplication>
#include <QTest>

#include "tests/app/ShellFixture.h"

namespace shelltest {

/// The user presses key (with modifiers) in window, made the active one first.
inline void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  window->activateWindow();
  ASSERT_TRUE(ServeUntil([window] { return QApplication::activeWindow() == window; }));
  QTest::keyClick(window, key, modifiers);
}

}  // namespace shelltest
