#pragma once
// The About box: the program's title and description, closed by its title bar.
#include <QDialog>

class AboutDialog : public QDialog {
 public:
  /// Builds the box over owner, at its template position and size.
  explicit AboutDialog(QWidget* owner);
};

/// Runs the About box modally over the main window; returns when it is closed.
void DoAboutDialog();
