/*
 * codepage.cpp: code-page tables generated from iconv. Each byte is converted on its own; bytes
 * that iconv rejects are undefined in that code page. Where two bytes give one character the
 * lower byte wins.
 */
#include "codepage.h"

#include <iconv.h>

#include <cstring>

namespace plat::kbd {

namespace {

const char *IconvName(int number) {
  switch (number) {
    case 850: return "IBM850";
    case 437: return "IBM437";
    case 1252: return "CP1252";
    default: return nullptr;
  }
}

}  // namespace

bool KnownCodePage(int number) { return IconvName(number) != nullptr; }

std::unique_ptr<CodePage> CodePage::Open(int number, std::string &err) {
  const char *name = IconvName(number);
  if (!name) {
    err = "unknown code page " + std::to_string(number) + " (850, 437 and 1252 are known)";
    return nullptr;
  }
  iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    err = std::string("iconv cannot convert from ") + name;
    return nullptr;
  }
  auto cp = std::unique_ptr<CodePage>(new CodePage);
  cp->number_ = number;
  for (int b = 1; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8] = {};
    char *ip = &in, *op = reinterpret_cast<char *>(out);
    size_t il = 1, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 4) continue;
    char32_t u = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    cp->toUni_[b] = u;
    cp->fromUni_.emplace(u, static_cast<uint8_t>(b));
  }
  iconv_close(cd);
  return cp;
}

uint8_t CodePage::FromUnicode(char32_t c) const {
  auto it = fromUni_.find(c);
  return it == fromUni_.end() ? 0 : it->second;
}

}  // namespace plat::kbd
