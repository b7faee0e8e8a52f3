/*
 * Checks the parsed JSON report from the top down and stops at the first departure, whose
 * description is passed back up as a string; an empty string means no fault was found.
 * CheckMembers compares one object with a table of keys and kinds, and CheckIntArray an array of
 * integers of fixed length. CheckReportShape runs the top-level table first, so the later steps
 * can open nested arrays and objects knowing their kind, and adds the rules a table cannot
 * express.
 */
#include "tests/tools/ReportCheck.h"

#include <QJsonArray>

#include <vector>

#include "tests/tools/JsonRead.h"

namespace {

// Qt's kinds of value: every number is a Double, and each of the report's must be an integer.
using Kind = QJsonValue::Type;

// A kind with "or null" allowed, for error, source_track and source.
struct Expect {
  const char* key;
  Kind kind;
  bool nullable = false;
};

// The table must name each key once, because the final size comparison relies on it. The where
// argument is the path put in front of the message, as in "tracks[2].name has the wrong kind".
std::string CheckMembers(const QJsonValue& v, const std::vector<Expect>& keys, const std::string& where) {
  if (!v.isObject()) return where + " is not an object";
  const QJsonObject object = v.toObject();
  for (const Expect& e : keys) {
    if (!object.contains(QLatin1StringView(e.key))) return where + " lacks \"" + e.key + "\"";
    const QJsonValue m = object[QLatin1StringView(e.key)];
    // A null where none is allowed falls through to the kind comparison and fails there, since
    // Null is a kind of its own.
    if (m.isNull() && e.nullable) continue;
    if (m.type() != e.kind) return where + "." + e.key + " has the wrong kind";
    if (m.isDouble() && !IsInteger(m)) return where + "." + e.key + " is not an integer";
  }
  // Every expected key was found above, so an equal count proves there are no others: an object
  // with 8 members against a table of 7 has one too many.
  if (static_cast<std::size_t>(object.size()) != keys.size()) return where + " has unexpected keys";
  return {};
}

std::string CheckIntArray(const QJsonValue& v, qsizetype size, const std::string& where) {
  if (!v.isArray() || v.toArray().size() != size) return where + " is not an array of " + std::to_string(size);
  for (const QJsonValue& i : v.toArray())
    if (!IsInteger(i)) return where + " holds a non-integer";
  return {};
}

}  // namespace

std::string CheckReportShape(const QJsonObject& report) {
  std::string why = CheckMembers(report,
                                 {{"read_result", Kind::Double},
                                  {"build_ok", Kind::Bool},
                                  {"error", Kind::String, true},
                                  {"format", Kind::Double},
                                  {"division", Kind::Double},
                                  {"tempo", Kind::Double},
                                  {"time_signature", Kind::Array},
                                  {"last_date", Kind::Double},
                                  {"tracks", Kind::Array},
                                  {"karaoke", Kind::Object},
                                  {"lyrics", Kind::String},
                                  {"titles", Kind::Array},
                                  {"title_text", Kind::String},
                                  {"encoding", Kind::String},
                                  {"shown_titles", Kind::Array},
                                  {"melody", Kind::Object, true}},
                                 "report");
  if (!why.empty()) return why;
  // Melody is either null or an object by now; null has nothing more to check.
  if (const QJsonValue melody = report["melody"]; melody.isObject()) {
    // The one number of the report that is no integer: a share.
    QJsonObject whole = melody.toObject();
    // Taking confidence out of the copy leaves just channel and track, which the exact key check
    // then accepts. A missing confidence comes back as undefined, which is no double, and fails
    // the range test.
    const QJsonValue confidence = whole.take("confidence");
    if (!confidence.isDouble() || confidence.toDouble() < 0 || confidence.toDouble() > 1)
      return "melody.confidence is not from 0 to 1";
    why = CheckMembers(whole, {{"channel", Kind::Double}, {"track", Kind::Double}}, "melody");
    if (!why.empty()) return why;
  }
  if (!(why = CheckIntArray(report["time_signature"], 2, "time_signature")).empty()) return why;

  // toArray gives an empty array for any other kind, so without the kind check above a wrong
  // tracks value would pass as having no tracks.
  const QJsonArray tracks = report["tracks"].toArray();
  for (qsizetype i = 0; i < tracks.size(); ++i) {
    const std::string where = "tracks[" + std::to_string(i) + "]";
    why = CheckMembers(tracks[i],
                       {{"name", Kind::String},
                        {"instrument", Kind::String},
                        {"channel", Kind::Double},
                        {"programs", Kind::Array},
                        {"events", Kind::Double},
                        {"last_date", Kind::Double},
                        {"invisible", Kind::Bool}},
                       where);
    if (!why.empty()) return why;
    // Each entry of programs is itself an array of two integers.
    for (const QJsonValue& p : tracks[i]["programs"].toArray())
      if (!(why = CheckIntArray(p, 2, where + ".programs[]")).empty()) return why;
  }

  const QJsonValue kar = report["karaoke"];
  why = CheckMembers(kar,
                     {{"source_track", Kind::Double, true}, {"source", Kind::String, true}, {"records", Kind::Array}},
                     "karaoke");
  if (!why.empty()) return why;
  // A null source is allowed and skips the comparison; a string must be one of these three
  // exactly.
  if (const std::string source = Utf8(kar["source"]);
      kar["source"].isString() && source != "kar" && source != "lyric-events" && source != "text-events")
    return "karaoke.source is \"" + source + "\"";
  for (const QJsonValue& r : kar["records"].toArray()) {
    why = CheckMembers(r,
                       {{"date", Kind::Double},
                        {"left", Kind::Double},
                        {"right", Kind::Double},
                        {"paragraph", Kind::Double},
                        {"text", Kind::String}},
                       "karaoke.records[]");
    if (!why.empty()) return why;
  }
  for (const QJsonValue& t : report["titles"].toArray())
    if (!t.isString()) return "titles holds a non-string";
  // Only the counts are compared, not the texts: 3 titles with 2 shown titles fail.
  if (report["shown_titles"].toArray().size() != report["titles"].toArray().size())
    return "shown_titles and titles differ in number";
  for (const QJsonValue& t : report["shown_titles"].toArray())
    if (!t.isString()) return "shown_titles holds a non-string";
  return {};
}
