/*
 * eventlog.cpp: quoting of texts, the builder of one log line, and the flushed log file.
 */
#include "eventlog.h"

namespace pmapp {

std::string Quote(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 32 || c == 127) {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

LogLine::LogLine(uint32_t time, std::string_view event) {
  line_ = std::to_string(time);
  line_ += ' ';
  line_ += event;
}

LogLine &LogLine::Field(std::string_view name, int64_t value) {
  line_ += ' ';
  line_ += name;
  line_ += '=';
  line_ += std::to_string(value);
  return *this;
}

LogLine &LogLine::Word(std::string_view name, std::string_view value) {
  line_ += ' ';
  line_ += name;
  line_ += '=';
  line_ += value;
  return *this;
}

LogLine &LogLine::Text(std::string_view name, std::string_view value) {
  line_ += ' ';
  line_ += name;
  line_ += '=';
  line_ += Quote(value);
  return *this;
}

EventLog::~EventLog() {
  if (own_ && f_) std::fclose(f_);
}

bool EventLog::Open(const std::string &path) {
  if (path.empty()) {
    f_ = stdout;
    own_ = false;
    return true;
  }
  f_ = std::fopen(path.c_str(), "w");
  own_ = f_ != nullptr;
  return f_ != nullptr;
}

void EventLog::Write(const LogLine &line) {
  if (!f_) return;
  std::string s = line.str();
  s += '\n';
  std::fwrite(s.data(), 1, s.size(), f_);
  std::fflush(f_);
}

}  // namespace pmapp
