/*
 * lexer.h: splits the text of a template into tokens. Line ends are blanks, as in a resource
 * script, so every token carries the line it starts on. A "#define NAME ..." line becomes a
 * Define token (its text the name), the tokens of the rest of the line, and an EndDefine token.
 */
#ifndef PMAPP_LEXER_H
#define PMAPP_LEXER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pmapp {

enum class TokenKind { Word, Number, String, Comma, Pipe, Begin, End, Define, EndDefine, Eof };

struct Token {
  TokenKind kind = TokenKind::Eof;
  std::string text;    // Word and Define: the name; String: the decoded bytes; others: as written
  int64_t number = 0;  // Number
  int line = 0;
};

// How a token is shown in an error message: 'WORD', '10', "text", ',' or "the end of the file".
std::string Describe(const Token &t);

struct LexError {
  int line = 0;
  std::string message;
};

// Splits text into tokens ending with an Eof token. Returns false and fills err for a string
// or comment that is not closed, a bad number, a character that has no meaning, or a directive
// other than #define.
bool Tokenize(std::string_view text, std::vector<Token> &out, LexError &err);

}  // namespace pmapp

#endif
