#include "app/mainwindow/SeekSlider.h"

#include <QProxyStyle>

namespace {

/// The style the slider is drawn in, with the left button setting the
/// position outright instead of stepping a page towards the click.
class ClickToPointStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton | Qt::MiddleButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

SeekSlider::SeekSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  auto* style = new ClickToPointStyle;
  style->setParent(this);  // a widget does not own the style it is given
  setStyle(style);
}
