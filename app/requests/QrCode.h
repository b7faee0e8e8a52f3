#pragma once
// A QR code of a text (libqrencode), drawn black on white with its quiet zone.
#include <QImage>
#include <QString>

/// Null when the text cannot be encoded. Each module is scale pixels wide.
QImage QrCodeImage(const QString& text, int scale);
