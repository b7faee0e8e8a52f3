#include "tests/tools/JsonRead.h"

#include <QJsonDocument>
#include <QVariant>

std::optional<QJsonObject> ParseJsonObject(const std::string& text, std::string* error) {
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &parse);
  if (parse.error != QJsonParseError::NoError) {
    if (error) *error = parse.errorString().toStdString() + " at offset " + std::to_string(parse.offset);
    return std::nullopt;
  }
  if (!doc.isObject()) {
    if (error) *error = "the document is not an object";
    return std::nullopt;
  }
  return doc.object();
}

bool IsInteger(const QJsonValue& v) {
  // Qt keeps a whole number that fits in 64 bits as an integer, any other as a double.
  return v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
}

std::string Utf8(const QJsonValue& v) { return v.toString().toStdString(); }
