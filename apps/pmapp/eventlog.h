/*
 * eventlog.h: the event log of pmapp. One line per event, "TIME EVENT field=value ...", written
 * with one call and flushed at once, so that another process can follow the file while pmapp
 * runs. Texts are quoted with the escapes the documentation gives.
 */
#ifndef PMAPP_EVENTLOG_H
#define PMAPP_EVENTLOG_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace pmapp {

// "text" with '"' and '\' escaped and bytes below 32 (and 127) as \n, \r, \t or \xHH.
std::string Quote(std::string_view text);

// Builds one line: Line(time, "SHOW").Field("win", 100).Text("title", "x").str()
class LogLine {
 public:
  LogLine(uint32_t time, std::string_view event);
  LogLine &Field(std::string_view name, int64_t value);
  LogLine &Word(std::string_view name, std::string_view value);  // unquoted
  LogLine &Text(std::string_view name, std::string_view value);  // quoted
  const std::string &str() const { return line_; }

 private:
  std::string line_;
};

class EventLog {
 public:
  EventLog() = default;
  ~EventLog();
  EventLog(const EventLog &) = delete;
  EventLog &operator=(const EventLog &) = delete;

  // Opens (creates, truncates) path; an empty path means standard output. False on failure.
  bool Open(const std::string &path);
  // Writes line and a line end, flushed.
  void Write(const LogLine &line);

 private:
  FILE *f_ = nullptr;
  bool own_ = false;
};

}  // namespace pmapp

#endif
