#pragma once
// vyrinfo's JSON read back with Qt's parser, plus what the tests need on top of
// it: one object as the whole document, integers told apart, text as UTF-8.
#include <QJsonObject>
#include <QJsonValue>

#include <optional>
#include <string>

/// The object that the whole of text is, or nullopt with *error set (Qt's
/// reason and the offset) when text is not one JSON object.
std::optional<QJsonObject> ParseJsonObject(const std::string& text, std::string* error);

/// True when v is a number with a whole value that fits in 64 bits.
bool IsInteger(const QJsonValue& v);

/// A string value in UTF-8; "" for any other value.
std::string Utf8(const QJsonValue& v);
