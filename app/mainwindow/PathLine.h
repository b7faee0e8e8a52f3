#pragma once
// A line of text that, when too long for its width, drops characters at its
// start: the end of a path, the file's name, is what stays readable.
#include <QLabel>
#include <QString>

class PathLine : public QLabel {
 public:
  explicit PathLine(QWidget* parent);

  /// Shows text as plain text, cut at the start with an ellipsis when it does
  /// not fit; tip, when not empty, is the tooltip.
  void SetFullText(const QString& text, const QString& tip = {});
  /// The text as given, whole.
  const QString& FullText() const { return mFull; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();

  QString mFull;
};
