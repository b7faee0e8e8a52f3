#pragma once
// The shape of a vyrinfo report: every key present with the right kind of value.
#include <QJsonObject>

#include <string>

/// An empty string when report has every key of the vyrinfo report with values
/// of the right kinds (tracks and karaoke records included); else what is wrong.
std::string CheckReportShape(const QJsonObject& report);
