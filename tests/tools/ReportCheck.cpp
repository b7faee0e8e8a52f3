#include "tests/tools/ReportCheck.h"

#include <utility>
#include <vector>

namespace {

using Kind = JsonValue::Kind;

// A kind with "or null" allowed, for error, source_track and source.
struct Expect {
  const char* key;
  Kind kind;
  bool nullable = false;
};

std::string CheckMembers(const JsonValue& v, const std::vector<Expect>& keys, const std::string& where) {
  if (v.kind != Kind::Object) return where + " is not an object";
  for (const Expect& e : keys) {
    if (!v.Has(e.key)) return where + " lacks \"" + e.key + "\"";
    const JsonValue& m = v[e.key];
    if (m.kind == Kind::Null && e.nullable) continue;
    if (m.kind != e.kind) return where + "." + e.key + " has the wrong kind";
    if (m.kind == Kind::Number && !m.integral) return where + "." + e.key + " is not an integer";
  }
  if (v.members.size() != keys.size()) return where + " has unexpected keys";
  return {};
}

std::string CheckIntArray(const JsonValue& v, std::size_t size, const std::string& where) {
  if (v.kind != Kind::Array || v.items.size() != size) return where + " is not an array of " + std::to_string(size);
  for (const JsonValue& i : v.items)
    if (i.kind != Kind::Number || !i.integral) return where + " holds a non-integer";
  return {};
}

}  // namespace

std::string CheckReportShape(const JsonValue& report) {
  std::string why = CheckMembers(report,
                                 {{"read_result", Kind::Number},
                                  {"build_ok", Kind::Bool},
                                  {"error", Kind::String, true},
                                  {"format", Kind::Number},
                                  {"division", Kind::Number},
                                  {"tempo", Kind::Number},
                                  {"time_signature", Kind::Array},
                                  {"last_date", Kind::Number},
                                  {"tracks", Kind::Array},
                                  {"karaoke", Kind::Object},
                                  {"lyrics", Kind::String},
                                  {"titles", Kind::Array},
                                  {"title_text", Kind::String}},
                                 "report");
  if (!why.empty()) return why;
  if (!(why = CheckIntArray(report["time_signature"], 2, "time_signature")).empty()) return why;

  const auto& tracks = report["tracks"].items;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::string where = "tracks[" + std::to_string(i) + "]";
    why = CheckMembers(tracks[i],
                       {{"name", Kind::String},
                        {"instrument", Kind::String},
                        {"channel", Kind::Number},
                        {"programs", Kind::Array},
                        {"events", Kind::Number},
                        {"last_date", Kind::Number},
                        {"invisible", Kind::Bool}},
                       where);
    if (!why.empty()) return why;
    for (const JsonValue& p : tracks[i]["programs"].items)
      if (!(why = CheckIntArray(p, 2, where + ".programs[]")).empty()) return why;
  }

  const JsonValue& kar = report["karaoke"];
  why = CheckMembers(kar,
                     {{"source_track", Kind::Number, true}, {"source", Kind::String, true}, {"records", Kind::Array}},
                     "karaoke");
  if (!why.empty()) return why;
  if (const JsonValue& source = kar["source"];
      source.kind == Kind::String && source.text != "kar" && source.text != "lyric-events" &&
      source.text != "text-events")
    return "karaoke.source is \"" + source.text + "\"";
  for (const JsonValue& r : kar["records"].items) {
    why = CheckMembers(r,
                       {{"date", Kind::Number},
                        {"left", Kind::Number},
                        {"right", Kind::Number},
                        {"paragraph", Kind::Number},
                        {"text", Kind::String}},
                       "karaoke.records[]");
    if (!why.empty()) return why;
  }
  for (const JsonValue& t : report["titles"].items)
    if (t.kind != Kind::String) return "titles holds a non-string";
  return {};
}
