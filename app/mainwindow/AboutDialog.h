#pragma once
// The About box: the program's title and description, closed by its title bar.
#include <QDialog>

/// The ids of the box's two lines (object names "ctl<id>").
namespace AboutControl {
inline constexpr int kTitleLine = 107, kDescriptionLine = 112;
}  // namespace AboutControl

class AboutDialog : public QDialog {
 public:
  /// Builds the box over owner, at its template position and size.
  explicit AboutDialog(QWidget* owner);
};

/// Runs the About box modally over owner (the main window); returns when it is closed.
void DoAboutDialog(QWidget* owner);
