/*
 * kbdtrans.cpp: the keyboard device's translation over an XKB layout and its compose table.
 * A modifier key neither completes nor drops a pending dead key: it reports the keystroke as not
 * complete, as the dead key still waits. A dead key followed by a key
 * that does not combine with it gives that key's own character, completed.
 */
#include "kbdtrans.h"

namespace plat::kbd {

const CodePage *Translator::PageFor(int codepage) {
  if (codepage == 0 || codepage == cp_.number()) return &cp_;
  auto it = others_.find(codepage);
  if (it != others_.end()) return it->second.get();
  std::string err;
  auto cp = CodePage::Open(codepage, err);
  if (!cp) return nullptr;
  return others_.emplace(codepage, std::move(cp)).first->second.get();
}

bool Translator::Translate(TransRecord &rec, int codepage) {
  const CodePage *cp = PageFor(codepage);
  if (!cp) return false;
  rec.chChar = 0;
  rec.fsXlate = 1;
  if (rec.chScan == 0) {
    pending_.clear();
    return true;
  }
  KeyResult k = layout_.Translate(rec.chScan, rec.fsState);
  if (k.sym == 0 || IsModifierKeysym(k.sym)) {  // no character; a dead key goes on waiting
    if (!pending_.empty()) rec.fsXlate = 0;
    return true;
  }
  if (!pending_.empty()) {
    std::vector<uint32_t> seq = pending_;
    seq.push_back(k.sym);
    ComposeResult c = layout_.Compose(seq);
    if (c.kind == ComposeResult::kPending) {
      pending_ = std::move(seq);
      rec.fsXlate = 0;
      return true;
    }
    pending_.clear();
    if (c.kind == ComposeResult::kComposed) {
      rec.chChar = cp->FromUnicode(c.ch);
      return true;
    }
    rec.chChar = k.dead ? 0 : cp->FromUnicode(k.ch);
    return true;
  }
  if (k.dead) {
    pending_.push_back(k.sym);
    rec.fsXlate = 0;
    return true;
  }
  rec.chChar = cp->FromUnicode(k.ch);
  return true;
}

}  // namespace plat::kbd
