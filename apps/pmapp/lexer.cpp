/*
 * lexer.cpp: the tokens of a template: words (keywords and symbolic names), numbers (decimal,
 * hexadecimal, an optional L suffix), strings with their escapes, ',' '|' and the braces that
 * stand for BEGIN and END, comments skipped, #define lines marked for the parser.
 */
#include "lexer.h"

#include <cctype>

namespace pmapp {

namespace {

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Lexer {
 public:
  Lexer(std::string_view text, std::vector<Token> &out, LexError &err)
      : s_(text), out_(out), err_(err) {}

  bool Run() {
    bool lineStart = true;  // only blanks seen since the last line end
    bool inDefine = false;
    while (true) {
      // Blanks and comments; a line end closes a #define.
      while (pos_ < s_.size()) {
        char c = s_[pos_];
        if (c == '\n') {
          if (inDefine) {
            Push(TokenKind::EndDefine, "");
            inDefine = false;
          }
          ++line_;
          ++pos_;
          lineStart = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
          ++pos_;
        } else if (s_.substr(pos_, 2) == "//") {
          while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
        } else if (s_.substr(pos_, 2) == "/*") {
          int startLine = line_;
          size_t end = s_.find("*/", pos_ + 2);
          if (end == std::string_view::npos) return Fail(startLine, "comment is not closed");
          for (size_t i = pos_; i < end; ++i)
            if (s_[i] == '\n') ++line_;
          pos_ = end + 2;
        } else {
          break;
        }
      }
      if (pos_ >= s_.size()) break;
      char c = s_[pos_];
      if (c == '#') {
        if (!lineStart) return Fail(line_, "'#' must begin a line");
        ++pos_;
        size_t start = pos_;
        while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
        std::string_view directive = s_.substr(start, pos_ - start);
        if (directive != "define")
          return Fail(line_,
                      "directive #" + std::string(directive) + " is not supported (only #define)");
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
        start = pos_;
        if (pos_ >= s_.size() || !IsWordStart(s_[pos_])) return Fail(line_, "#define needs a name");
        while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
        Push(TokenKind::Define, std::string(s_.substr(start, pos_ - start)));
        inDefine = true;
        lineStart = false;
        continue;
      }
      lineStart = false;
      if (IsWordStart(c)) {
        size_t start = pos_;
        while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
        std::string w(s_.substr(start, pos_ - start));
        if (w == "BEGIN")
          Push(TokenKind::Begin, w);
        else if (w == "END")
          Push(TokenKind::End, w);
        else
          Push(TokenKind::Word, w);
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '-' && pos_ + 1 < s_.size() &&
                  std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
        if (!Number()) return false;
      } else if (c == '"') {
        if (!String()) return false;
      } else if (c == ',') {
        ++pos_;
        Push(TokenKind::Comma, ",");
      } else if (c == '|') {
        ++pos_;
        Push(TokenKind::Pipe, "|");
      } else if (c == '{') {
        ++pos_;
        Push(TokenKind::Begin, "{");
      } else if (c == '}') {
        ++pos_;
        Push(TokenKind::End, "}");
      } else {
        std::string shown =
            std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "\\x" + Hex(c);
        return Fail(line_, "unexpected character '" + shown + "'");
      }
    }
    if (inDefine) Push(TokenKind::EndDefine, "");
    Push(TokenKind::Eof, "");
    return true;
  }

 private:
  static std::string Hex(char c) {
    static const char digits[] = "0123456789ABCDEF";
    unsigned char u = static_cast<unsigned char>(c);
    return {digits[u >> 4], digits[u & 15]};
  }

  void Push(TokenKind k, std::string text, int64_t number = 0) {
    out_.push_back(Token{k, std::move(text), number, line_});
  }

  bool Fail(int line, std::string msg) {
    err_.line = line;
    err_.message = std::move(msg);
    return false;
  }

  bool Number() {
    size_t start = pos_;
    bool negative = false;
    if (s_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    int base = 10;
    if (s_.substr(pos_, 2) == "0x" || s_.substr(pos_, 2) == "0X") {
      base = 16;
      pos_ += 2;
    }
    uint64_t v = 0;
    size_t digits = 0;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (base == 16 && c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        break;
      v = v * base + d;
      if (v > 0xFFFFFFFFull)
        return Fail(line_, "number " + std::string(s_.substr(start, pos_ + 1 - start)) +
                               "... is too large");
      ++digits;
      ++pos_;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'L' || s_[pos_] == 'l')) ++pos_;
    if (digits == 0 || (pos_ < s_.size() && IsWordChar(s_[pos_]))) {
      while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
      return Fail(line_, "bad number '" + std::string(s_.substr(start, pos_ - start)) + "'");
    }
    int64_t n = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    Push(TokenKind::Number, std::string(s_.substr(start, pos_ - start)), n);
    return true;
  }

  bool String() {
    int startLine = line_;
    ++pos_;  // opening quote
    std::string text;
    while (true) {
      if (pos_ >= s_.size()) return Fail(startLine, "string is not closed");
      char c = s_[pos_];
      if (c == '\n') return Fail(startLine, "string is not closed at the end of the line");
      if (c == '"') {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
          text += '"';
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      if (c == '\\' && pos_ + 1 < s_.size()) {
        char e = s_[pos_ + 1];
        switch (e) {
          case '"':
            text += '"';
            pos_ += 2;
            continue;
          case '\\':
            text += '\\';
            pos_ += 2;
            continue;
          case 'n':
            text += '\n';
            pos_ += 2;
            continue;
          case 't':
            text += '\t';
            pos_ += 2;
            continue;
          case 'r':
            text += '\r';
            pos_ += 2;
            continue;
          default: break;  // any other backslash stays as it is
        }
      }
      text += c;
      ++pos_;
    }
    out_.push_back(Token{TokenKind::String, std::move(text), 0, startLine});
    return true;
  }

  std::string_view s_;
  std::vector<Token> &out_;
  LexError &err_;
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

std::string Describe(const Token &t) {
  switch (t.kind) {
    case TokenKind::String: {
      std::string s = t.text.size() > 20 ? t.text.substr(0, 20) + "..." : t.text;
      return "\"" + s + "\"";
    }
    case TokenKind::Eof: return "the end of the file";
    case TokenKind::EndDefine: return "the end of the #define line";
    case TokenKind::Define: return "#define";
    default: return "'" + t.text + "'";
  }
}

bool Tokenize(std::string_view text, std::vector<Token> &out, LexError &err) {
  out.clear();
  return Lexer(text, out, err).Run();
}

}  // namespace pmapp
