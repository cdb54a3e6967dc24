/*
 * parser.cpp: the template grammar. A recursive-descent reader over the tokens of lexer.cpp:
 * top-level templates and menus, the FRAME/DIALOG statement, control statements (one table row
 * each), the attributes that follow a window or a control, ON handlers and their actions, style
 * expressions with '|' and NOT. What needs the whole file to check is in checks.cpp.
 */
#include "parser.h"

#include <map>

#include "checks.h"
#include "lexer.h"
#include "names.h"
#include "os2.h"

namespace pmapp {

namespace {

// One row per control statement: the class it makes, whether it has a text and a class operand,
// and its default style (CONTROL and WINDOW: used only when no style is given).
struct ControlStatement {
  const char *keyword;
  const char *cls;  // nullptr: given by the statement
  bool hasText;
  uint32_t defaultStyle;
};

// clang-format off
const ControlStatement kControlStatements[] = {
    {"CONTROL",         nullptr,       true,  WS_VISIBLE},
    {"WINDOW",          nullptr,       true,  WS_VISIBLE},
    {"PUSHBUTTON",      WC_BUTTON,     true,  BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    {"DEFPUSHBUTTON",   WC_BUTTON,     true,  BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE},
    {"CHECKBOX",        WC_BUTTON,     true,  BS_CHECKBOX | WS_TABSTOP | WS_VISIBLE},
    {"AUTOCHECKBOX",    WC_BUTTON,     true,  BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
    {"RADIOBUTTON",     WC_BUTTON,     true,  BS_RADIOBUTTON | WS_TABSTOP | WS_VISIBLE},
    {"AUTORADIOBUTTON", WC_BUTTON,     true,  BS_AUTORADIOBUTTON | WS_TABSTOP | WS_VISIBLE},
    {"LTEXT",           WC_STATIC,     true,  SS_TEXT | DT_LEFT | DT_TOP | WS_GROUP | WS_VISIBLE},
    {"CTEXT",           WC_STATIC,     true,  SS_TEXT | DT_CENTER | DT_TOP | WS_GROUP | WS_VISIBLE},
    {"RTEXT",           WC_STATIC,     true,  SS_TEXT | DT_RIGHT | DT_TOP | WS_GROUP | WS_VISIBLE},
    {"GROUPBOX",        WC_STATIC,     true,  SS_GROUPBOX | WS_GROUP | WS_VISIBLE},
    {"ENTRYFIELD",      WC_ENTRYFIELD, true,  ES_LEFT | ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE},
    {"MLE",             WC_MLE,        true,  MLS_BORDER | MLS_WORDWRAP | WS_TABSTOP | WS_VISIBLE},
    {"LISTBOX",         WC_LISTBOX,    false, WS_TABSTOP | WS_VISIBLE},
    {"COMBOBOX",        WC_COMBOBOX,   true,  CBS_DROPDOWN | WS_TABSTOP | WS_VISIBLE},
    {"SPINBUTTON",      WC_SPINBUTTON, false, SPBS_MASTER | SPBS_NUMERICONLY | WS_TABSTOP | WS_VISIBLE},
    {"CONTAINER",       WC_CONTAINER,  false, CCS_SINGLESEL | WS_TABSTOP | WS_VISIBLE},
    {"NOTEBOOK",        WC_NOTEBOOK,   false, BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | WS_TABSTOP | WS_VISIBLE},
};
// clang-format on

// Class names and the kind of control they are.
struct ClassKindRow {
  const char *cls;
  ClassKind kind;
};

// clang-format off
const ClassKindRow kClassKinds[] = {
    {WC_BUTTON, ClassKind::Button},        {WC_STATIC, ClassKind::Static},
    {WC_ENTRYFIELD, ClassKind::EntryField}, {WC_MLE, ClassKind::Mle},
    {WC_LISTBOX, ClassKind::ListBox},      {WC_COMBOBOX, ClassKind::ComboBox},
    {WC_SPINBUTTON, ClassKind::SpinButton}, {WC_CONTAINER, ClassKind::Container},
    {WC_NOTEBOOK, ClassKind::Notebook},
};
// clang-format on

ClassKind KindOfClass(const std::string &cls) {
  for (const ClassKindRow &r : kClassKinds)
    if (cls == r.cls) return r.kind;
  return ClassKind::Other;
}

// Words that begin a statement, an attribute or an action, or are operands of one: a word of
// this list is never read as a symbolic name.
const char *const kKeywords[] = {
    "WINDOWTEMPLATE", "DLGTEMPLATE", "MENU",       "ON",          "FRAME",      "DIALOG",
    "SUBMENU",        "MENUITEM",    "SEPARATOR",  "OWNER",       "MINIMIZED",  "MAXIMIZED",
    "TASKLIST",       "ITEM",        "SELECT",     "CHECK",       "LIMITS",     "VALUE",
    "PAGE",           "FOCUS",       "VIEW",       "OPEN",        "CLOSE",      "QUIT",
    "ENABLE",         "DISABLE",     "SHOW",       "HIDE",        "SETTEXT",    "SETCHECK",
    "MINIMIZE",       "MAXIMIZE",    "RESTORE",    "WAITPOINTER", "POPUP",      "LOG",
    "NOTHING",        "AFTER",       "MODAL",      "MODELESS",    "START",      "COMMAND",
    "CLICK",          "NOT",         "ACCELTABLE", "CHECKITEM",   "ENABLEITEM", "DISABLEITEM",
    "DISMISS",        "LOGINPUT",
};

const char *const kLoadOptions[] = {"LOADONCALL", "MOVEABLE", "DISCARDABLE", "PRELOAD",
                                    "FIXED",      "PURE",     "IMPURE"};

template <size_t N>
bool InList(const char *const (&list)[N], std::string_view w) {
  for (const char *k : list)
    if (w == k) return true;
  return false;
}

const ControlStatement *FindControlStatement(std::string_view w) {
  for (const ControlStatement &s : kControlStatements)
    if (w == s.keyword) return &s;
  return nullptr;
}

bool IsKeyword(std::string_view w) {
  return InList(kKeywords, w) || InList(kLoadOptions, w) || FindControlStatement(w) != nullptr;
}

// A style expression: the or of its terms, and the bits that NOT terms remove.
struct Expr {
  int64_t value = 0;  // a single term keeps its sign; several terms are or-ed as 32 bits
  uint32_t removed = 0;
  bool hasTerms = false;  // at least one term that is not NOT
  bool hasNot = false;
  int terms = 0;
};

// How deep BEGIN ... END blocks may nest (SUBMENU in a menu, CONTROL/WINDOW children in a
// window). The reader recurses once per level, so without a limit a deep enough file overflows
// the stack; real templates stay far below it.
constexpr int kMaxNesting = 100;

class Parser {
 public:
  Parser(std::vector<Token> tokens, Template &out, ParseError &err)
      : t_(std::move(tokens)), out_(out), err_(err) {}

  bool Run() {
    while (Peek().kind != TokenKind::Eof) {
      if (!TopLevel()) return false;
    }
    return CheckTemplate(out_, err_);
  }

 private:
  // ---- tokens --------------------------------------------------------------------------------
  const Token &Peek(size_t k = 0) const {
    size_t i = pos_ + k;
    return i < t_.size() ? t_[i] : t_.back();
  }
  const Token &Next() {
    const Token &t = Peek();
    if (pos_ < t_.size() - 1) ++pos_;
    return t;
  }
  bool PeekWord(const char *w) const { return Peek().kind == TokenKind::Word && Peek().text == w; }

  // One level of BEGIN ... END for as long as it lives; Deep() tells when the limit is passed.
  struct Level {
    explicit Level(int &depth) : depth_(depth) { ++depth_; }
    ~Level() { --depth_; }
    Level(const Level &) = delete;
    Level &operator=(const Level &) = delete;
    bool Deep() const { return depth_ > kMaxNesting; }
    int &depth_;
  };
  bool TooDeep(int beginLine) {
    return Fail(beginLine,
                "BEGIN blocks are nested deeper than " + std::to_string(kMaxNesting) + " levels");
  }

  bool Fail(int line, std::string msg) {
    err_.line = line;
    err_.message = std::move(msg);
    return false;
  }
  bool Fail(const Token &at, std::string msg) { return Fail(at.line, std::move(msg)); }

  bool Comma(const char *after) {
    if (Peek().kind == TokenKind::Comma) {
      Next();
      return true;
    }
    return Fail(Peek(), std::string("expected ',' after ") + after + ", found " + Describe(Peek()));
  }

  // ---- values --------------------------------------------------------------------------------
  bool Term(Expr &e, const char *what) {
    const Token &t = Next();
    if (t.kind == TokenKind::Number) {
      e.value = e.terms == 0 ? t.number
                             : (static_cast<uint32_t>(e.value) | static_cast<uint32_t>(t.number));
      e.hasTerms = true;
      ++e.terms;
      return true;
    }
    if (t.kind == TokenKind::Word) {
      if (t.text == "NOT") {
        const Token &n = Peek();
        int64_t v;
        if (!NameValue(n, v, what)) return false;
        Next();
        e.removed |= static_cast<uint32_t>(v);
        e.hasNot = true;
        return true;
      }
      int64_t v;
      if (!NameValue(t, v, what)) return false;
      e.value = e.terms == 0 ? v : (static_cast<uint32_t>(e.value) | static_cast<uint32_t>(v));
      e.hasTerms = true;
      ++e.terms;
      return true;
    }
    return Fail(t, std::string("expected ") + what + ", found " + Describe(t));
  }

  bool NameValue(const Token &t, int64_t &v, const char *what) {
    if (t.kind == TokenKind::Number) {
      v = t.number;
      return true;
    }
    if (t.kind != TokenKind::Word)
      return Fail(t, std::string("expected ") + what + ", found " + Describe(t));
    auto d = defines_.find(t.text);
    if (d != defines_.end()) {
      v = d->second;
      return true;
    }
    uint32_t u;
    if (LookupNumber(t.text, u)) {
      v = u;
      return true;
    }
    if (IsKeyword(t.text))
      return Fail(t, std::string("expected ") + what + ", found " + Describe(t));
    return Fail(t, "unknown name '" + t.text + "'");
  }

  bool Expression(Expr &e, const char *what) {
    if (!Term(e, what)) return false;
    while (Peek().kind == TokenKind::Pipe) {
      Next();
      if (!Term(e, what)) return false;
    }
    return true;
  }

  // A number in [lo, hi], written as an expression without NOT.
  bool Number(int64_t &v, const char *what, int64_t lo, int64_t hi) {
    const Token &at = Peek();
    Expr e;
    if (!Expression(e, what)) return false;
    if (e.hasNot) return Fail(at, std::string("NOT is only allowed in styles, not in ") + what);
    if (e.value < lo || e.value > hi)
      return Fail(at, std::string(what) + " " + std::to_string(e.value) + " is out of range (" +
                          std::to_string(lo) + " to " + std::to_string(hi) + ")");
    v = e.value;
    return true;
  }

  bool Id16(uint16_t &id, const char *what) {
    int64_t v;
    if (!Number(v, what, -32768, 65535)) return false;
    id = static_cast<uint16_t>(v);
    return true;
  }

  bool TemplateId(uint32_t &id, const char *what) {
    int64_t v;
    if (!Number(v, what, 1, 65535)) return false;
    id = static_cast<uint32_t>(v);
    return true;
  }

  bool Coord(int16_t &c, const char *what) {
    int64_t v;
    if (!Number(v, what, -32768, 32767)) return false;
    c = static_cast<int16_t>(v);
    return true;
  }

  bool Milliseconds(uint32_t &ms) {
    int64_t v;
    if (!Number(v, "a time in milliseconds", 0, 86400000)) return false;
    ms = static_cast<uint32_t>(v);
    return true;
  }

  // One or more adjacent strings, joined.
  bool String(std::string &s, const char *what) {
    if (Peek().kind != TokenKind::String)
      return Fail(Peek(),
                  std::string("expected ") + what + " (a string), found " + Describe(Peek()));
    s = Next().text;
    while (Peek().kind == TokenKind::String) s += Next().text;
    return true;
  }

  // Starts an optional expression operand (CLOSE [id])?
  bool StartsOperand() const {
    const Token &t = Peek();
    if (t.kind == TokenKind::Number) return true;
    return t.kind == TokenKind::Word && !IsKeyword(t.text);
  }

  // ---- top level -----------------------------------------------------------------------------
  bool TopLevel() {
    const Token &t = Peek();
    if (t.kind == TokenKind::Define) return Define();
    if (t.kind != TokenKind::Word)
      return Fail(
          t, "expected WINDOWTEMPLATE, DLGTEMPLATE, MENU, ACCELTABLE or ON, found " + Describe(t));
    if (t.text == "WINDOWTEMPLATE" || t.text == "DLGTEMPLATE") return WindowTemplate();
    if (t.text == "MENU") return MenuTemplate();
    if (t.text == "ACCELTABLE") return AccelTemplate();
    if (t.text == "ON") {
      const Token &on = Next();
      if (!PeekWord("START"))
        return Fail(Peek(), "only ON START is a top-level statement, found ON " + Peek().text);
      Next();
      Handler h;
      h.event = EventKind::Start;
      h.line = on.line;
      if (!HandlerTail(h)) return false;
      out_.startHandlers.push_back(std::move(h));
      return true;
    }
    return Fail(t, "unknown statement '" + t.text + "'");
  }

  bool Define() {
    const Token &d = Next();
    std::string name = d.text;
    if (IsKeyword(name)) return Fail(d, "#define cannot redefine the keyword " + name);
    Expr e;
    if (Peek().kind == TokenKind::EndDefine) return Fail(d, "#define " + name + " needs a value");
    if (!Expression(e, "a value")) return false;
    if (e.hasNot) return Fail(d, "NOT is not allowed in #define");
    if (Peek().kind != TokenKind::EndDefine)
      return Fail(Peek(), "unexpected " + Describe(Peek()) + " after the value of #define " + name);
    Next();
    defines_[name] = e.value;
    return true;
  }

  void SkipLoadOptions() {
    while (Peek().kind == TokenKind::Word && InList(kLoadOptions, Peek().text)) Next();
  }

  bool ExpectBegin(const char *what) {
    if (Peek().kind == TokenKind::Begin) {
      Next();
      return true;
    }
    return Fail(Peek(),
                std::string("expected BEGIN after ") + what + ", found " + Describe(Peek()));
  }

  bool WindowTemplate() {
    const Token &kw = Next();
    bool dialog = kw.text == "DLGTEMPLATE";
    Window w;
    w.dialog = dialog;
    w.templateLine = kw.line;
    if (!TemplateId(w.templateId, "a template id")) return false;
    SkipLoadOptions();
    if (!ExpectBegin(dialog ? "DLGTEMPLATE id" : "WINDOWTEMPLATE id")) return false;
    const char *inner = dialog ? "DIALOG" : "FRAME";
    if (!PeekWord(inner))
      return Fail(Peek(), std::string(kw.text) + " must hold a " + inner + " statement, found " +
                              Describe(Peek()));
    if (!WindowStatement(w)) return false;
    if (Peek().kind != TokenKind::End)
      return Fail(Peek(), std::string("expected END of ") + kw.text + " " +
                              std::to_string(w.templateId) + ", found " + Describe(Peek()));
    Next();
    out_.windows.push_back(std::move(w));
    return true;
  }

  // FRAME/DIALOG "title", id, x, y, cx, cy [, style [, flags]]  attributes  [BEGIN body END]
  bool WindowStatement(Window &w) {
    const Token &kw = Next();
    w.line = kw.line;
    if (!String(w.title, "the title")) return false;
    if (!Comma("the title")) return false;
    if (!Id16(w.id, "the window id")) return false;
    if (!Comma("the window id") || !Coord(w.x, "x") || !Comma("x") || !Coord(w.y, "y") ||
        !Comma("y") || !Coord(w.cx, "cx") || !Comma("cx") || !Coord(w.cy, "cy"))
      return false;
    uint32_t style = w.dialog ? (WS_VISIBLE | FS_DLGBORDER) : WS_VISIBLE;
    uint32_t flags = w.dialog ? (FCF_TITLEBAR | FCF_SYSMENU)
                              : (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER);
    if (Peek().kind == TokenKind::Comma) {
      Next();
      Expr e;
      if (!Expression(e, "the window style")) return false;
      style = ((e.hasTerms ? static_cast<uint32_t>(e.value) : style)) & ~e.removed;
      if (Peek().kind == TokenKind::Comma) {
        Next();
        Expr f;
        if (!Expression(f, "the frame flags")) return false;
        flags = (f.hasTerms ? static_cast<uint32_t>(f.value) : flags) & ~f.removed;
      }
    }
    w.style = style;
    w.frameFlags = flags;
    while (Peek().kind == TokenKind::Word) {
      bool handled = false;
      if (!WindowAttribute(w, handled)) return false;
      if (!handled) break;
    }
    if (Peek().kind == TokenKind::Begin) {
      const Token &b = Next();
      if (!Body(w, w.controls, b.line)) return false;
    }
    return true;
  }

  // A window attribute at the current token; handled says whether there was one.
  bool WindowAttribute(Window &w, bool &handled) {
    handled = true;
    const Token &t = Peek();
    if (t.text == "OWNER") {
      Next();
      uint32_t id;
      if (!TemplateId(id, "the owner's template id")) return false;
      w.owner = id;
      w.ownerLine = t.line;
      return true;
    }
    if (t.text == "MINIMIZED" || t.text == "MAXIMIZED") {
      Next();
      if (w.minimized || w.maximized)
        return Fail(t, "a window is either MINIMIZED or MAXIMIZED, once");
      (t.text == "MINIMIZED" ? w.minimized : w.maximized) = true;
      return true;
    }
    if (t.text == "TASKLIST") {
      Next();
      w.frameFlags |= FCF_TASKLIST;
      return true;
    }
    if (t.text == "LOGINPUT") {
      Next();
      w.logInput = true;
      return true;
    }
    if (t.text == "ON" && Peek(1).kind == TokenKind::Word &&
        (Peek(1).text == "COMMAND" || Peek(1).text == "CLOSE" || Peek(1).text == "SHOW")) {
      Next();
      const Token &ev = Next();
      Handler h;
      h.line = t.line;
      if (ev.text == "COMMAND") {
        h.event = EventKind::Command;
        uint16_t id;
        if (!Id16(id, "the command id")) return false;
        h.id = id;
      } else {
        h.event = ev.text == "CLOSE" ? EventKind::Close : EventKind::Show;
      }
      if (!HandlerTail(h)) return false;
      w.handlers.push_back(std::move(h));
      return true;
    }
    handled = false;
    return true;
  }

  // The statements between BEGIN and END of a window or of a CONTROL/WINDOW with children.
  bool Body(Window &w, std::vector<Control> &list, int beginLine) {
    Level level(depth_);
    if (level.Deep()) return TooDeep(beginLine);
    size_t last = SIZE_MAX;  // index in list of the control that attributes apply to
    while (true) {
      const Token &t = Peek();
      if (t.kind == TokenKind::End) {
        Next();
        return true;
      }
      if (t.kind == TokenKind::Eof)
        return Fail(t, "BEGIN at line " + std::to_string(beginLine) + " is not closed by END");
      if (t.kind == TokenKind::Begin) {
        if (last == SIZE_MAX || !list[last].children.empty() ||
            (list[last].statement != "CONTROL" && list[last].statement != "WINDOW"))
          return Fail(t, "BEGIN here belongs to no CONTROL or WINDOW statement");
        Next();
        if (!Body(w, list[last].children, t.line)) return false;
        continue;
      }
      if (t.kind != TokenKind::Word)
        return Fail(t, "expected a control statement or an attribute, found " + Describe(t));
      if (const ControlStatement *cs = FindControlStatement(t.text)) {
        Control c;
        if (!ControlStatementBody(*cs, c)) return false;
        list.push_back(std::move(c));
        last = list.size() - 1;
        continue;
      }
      bool handled = false;
      if (!WindowAttribute(w, handled)) return false;
      if (handled) continue;
      if (IsControlAttribute(t)) {
        if (last == SIZE_MAX) return Fail(t, t.text + " must follow the control it belongs to");
        if (!ControlAttribute(list[last])) return false;
        continue;
      }
      if (t.text == "ON")
        return Fail(Peek(1), "ON " + Peek(1).text +
                                 " is not an event here (windows: COMMAND, CLOSE, SHOW; "
                                 "buttons: CLICK; the top level: START)");
      return Fail(t, "unknown statement '" + t.text + "'");
    }
  }

  bool IsControlAttribute(const Token &t) const {
    static const char *const attrs[] = {"ITEM",  "SELECT", "CHECK", "LIMITS",
                                        "VALUE", "PAGE",   "FOCUS", "VIEW"};
    if (InList(attrs, t.text)) return true;
    return t.text == "ON" && Peek(1).kind == TokenKind::Word && Peek(1).text == "CLICK";
  }

  bool ControlStatementBody(const ControlStatement &cs, Control &c) {
    const Token &kw = Next();
    c.statement = kw.text;
    c.line = kw.line;
    if (cs.hasText) {
      if (!String(c.text, "the control text")) return false;
      if (!Comma("the control text")) return false;
    }
    if (!Id16(c.id, "the control id")) return false;
    if (!Comma("the control id") || !Coord(c.x, "x") || !Comma("x") || !Coord(c.y, "y") ||
        !Comma("y") || !Coord(c.cx, "cx") || !Comma("cx") || !Coord(c.cy, "cy"))
      return false;
    if (cs.cls == nullptr) {
      if (!Comma("cy")) return false;
      const Token &ct = Next();
      if (ct.kind == TokenKind::String) {
        if (ct.text.empty()) return Fail(ct, "the class name is empty");
        c.cls = ct.text;
      } else if (ct.kind == TokenKind::Word && LookupClass(ct.text)) {
        c.cls = LookupClass(ct.text);
      } else {
        return Fail(ct, "expected a class (a WC_ name or a string), found " + Describe(ct));
      }
    } else {
      c.cls = cs.cls;
    }
    c.kind = KindOfClass(c.cls);
    uint32_t style = cs.defaultStyle;
    if (Peek().kind == TokenKind::Comma) {
      Next();
      Expr e;
      if (!Expression(e, "the control style")) return false;
      if (cs.cls == nullptr)
        style = (e.hasTerms ? static_cast<uint32_t>(e.value) : style) & ~e.removed;
      else
        style = (style | (e.hasTerms ? static_cast<uint32_t>(e.value) : 0)) & ~e.removed;
    }
    c.style = style;
    return true;
  }

  bool ControlAttribute(Control &c) {
    const Token &t = Next();
    auto unfit = [&]() {
      return Fail(t, t.text + " is not an attribute of " + c.statement +
                         (c.statement == "CONTROL" || c.statement == "WINDOW"
                              ? " of class \"" + c.cls + "\""
                              : std::string()));
    };
    bool lists = c.kind == ClassKind::ListBox || c.kind == ClassKind::ComboBox ||
                 c.kind == ClassKind::SpinButton || c.kind == ClassKind::Container;
    if (t.text == "ITEM") {
      if (!lists) return unfit();
      std::string s;
      if (!String(s, "the item text")) return false;
      c.items.push_back(std::move(s));
      return true;
    }
    if (t.text == "SELECT") {
      if (!lists) return unfit();
      int64_t v;
      if (!Number(v, "the item index", 0, 32767)) return false;
      c.select = static_cast<int32_t>(v);
      c.selectLine = t.line;
      return true;
    }
    if (t.text == "CHECK") {
      if (c.kind != ClassKind::Button) return unfit();
      int64_t v;
      if (!Number(v, "the check state", 0, 2)) return false;
      c.check = static_cast<int32_t>(v);
      return true;
    }
    if (t.text == "LIMITS") {
      if (c.kind != ClassKind::SpinButton) return unfit();
      int64_t lo, hi;
      if (!Number(lo, "the lower limit", INT32_MIN, INT32_MAX) || !Comma("the lower limit") ||
          !Number(hi, "the upper limit", INT32_MIN, INT32_MAX))
        return false;
      if (lo > hi)
        return Fail(t, "the lower limit " + std::to_string(lo) + " is above the upper limit " +
                           std::to_string(hi));
      c.limits = std::make_pair(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
      return true;
    }
    if (t.text == "VALUE") {
      if (c.kind != ClassKind::SpinButton) return unfit();
      int64_t v;
      if (!Number(v, "the value", INT32_MIN, INT32_MAX)) return false;
      c.value = static_cast<int32_t>(v);
      c.valueLine = t.line;
      return true;
    }
    if (t.text == "PAGE") {
      if (c.kind != ClassKind::Notebook) return unfit();
      Page p;
      p.line = t.line;
      if (!String(p.tab, "the tab text") || !Comma("the tab text") ||
          !TemplateId(p.dialogId, "the page's dialog template id"))
        return false;
      if (Peek().kind == TokenKind::Comma) {  // the page style: BKA_MAJOR, BKA_MINOR, ...
        Next();
        Expr e;
        if (!Expression(e, "the page style")) return false;
        uint32_t byDefault = BKA_MAJOR | BKA_AUTOPAGESIZE;
        p.style = static_cast<uint16_t>((e.hasTerms ? static_cast<uint32_t>(e.value) : byDefault) &
                                        ~e.removed);
      }
      c.pages.push_back(std::move(p));
      return true;
    }
    if (t.text == "FOCUS") {
      c.focus = true;
      return true;
    }
    if (t.text == "VIEW") {
      if (c.kind != ClassKind::Container) return unfit();
      Expr e;
      if (!Expression(e, "the view")) return false;
      c.view = static_cast<uint32_t>(e.value) & ~e.removed;
      return true;
    }
    // ON CLICK
    Next();  // CLICK
    if (c.kind != ClassKind::Button) return Fail(t, "ON CLICK is not an event of " + c.statement);
    Handler h;
    h.event = EventKind::Click;
    h.id = c.id;
    h.line = t.line;
    if (!HandlerTail(h)) return false;
    c.handlers.push_back(std::move(h));
    return true;
  }

  // ---- menus ---------------------------------------------------------------------------------
  bool MenuTemplate() {
    const Token &kw = Next();
    Menu m;
    m.line = kw.line;
    if (!TemplateId(m.id, "a menu id")) return false;
    SkipLoadOptions();
    if (!ExpectBegin("MENU id")) return false;
    if (!MenuItems(m.items, kw.line)) return false;
    out_.menus.push_back(std::move(m));
    return true;
  }

  bool MenuItems(std::vector<MenuItem> &items, int beginLine) {
    Level level(depth_);
    if (level.Deep()) return TooDeep(beginLine);
    while (true) {
      const Token &t = Peek();
      if (t.kind == TokenKind::End) {
        Next();
        return true;
      }
      if (t.kind == TokenKind::Eof)
        return Fail(t, "BEGIN at line " + std::to_string(beginLine) + " is not closed by END");
      if (t.kind == TokenKind::Word && (t.text == "MENUITEM" || t.text == "SUBMENU")) {
        Next();
        MenuItem mi;
        mi.line = t.line;
        mi.submenu = t.text == "SUBMENU";
        if (!mi.submenu && PeekWord("SEPARATOR")) {
          Next();
          mi.separator = true;
          mi.style = MIS_SEPARATOR;
          items.push_back(std::move(mi));
          continue;
        }
        if (!String(mi.text, "the item text") || !Comma("the item text") ||
            !Id16(mi.id, "the item id"))
          return false;
        mi.style = mi.submenu ? (MIS_TEXT | MIS_SUBMENU) : MIS_TEXT;
        if (Peek().kind == TokenKind::Comma) {
          Next();
          int64_t v;
          if (!Number(v, "the item style", 0, 0xFFFF)) return false;
          mi.style = static_cast<uint16_t>(v | (mi.submenu ? MIS_SUBMENU : 0));
          if (Peek().kind == TokenKind::Comma) {
            Next();
            if (!Number(v, "the item attributes", 0, 0xFFFF)) return false;
            mi.attributes = static_cast<uint16_t>(v);
          }
        }
        while (PeekWord("ON")) {
          const Token &on = Next();
          if (!PeekWord("CLICK"))
            return Fail(Peek(), "a menu item has only ON CLICK, found " + Describe(Peek()));
          Next();
          if (mi.submenu) return Fail(on, "ON CLICK belongs to MENUITEM, not SUBMENU");
          Handler h;
          h.event = EventKind::Click;
          h.id = mi.id;
          h.line = on.line;
          if (!HandlerTail(h)) return false;
          mi.handlers.push_back(std::move(h));
        }
        if (mi.submenu) {
          const Token &b = Peek();
          if (!ExpectBegin("SUBMENU")) return false;
          if (!MenuItems(mi.items, b.line)) return false;
        }
        items.push_back(std::move(mi));
        continue;
      }
      return Fail(t, "expected MENUITEM, SUBMENU or END in a menu, found " + Describe(t));
    }
  }

  // ---- accelerator tables ----------------------------------------------------------------------
  // ACCELTABLE id BEGIN key, cmd [, option ...] ... END. key is a one-character string ("^x" is
  // Ctrl+x) or a number (a VK_ name with VIRTUALKEY, a scan code with SCANCODE); the options are
  // the resource compiler's words.
  bool AccelTemplate() {
    const Token &kw = Next();
    AccelTable a;
    a.line = kw.line;
    if (!TemplateId(a.id, "an accelerator table id")) return false;
    SkipLoadOptions();
    if (!ExpectBegin("ACCELTABLE id")) return false;
    struct Option {
      const char *word;
      uint16_t flag;
    };
    // clang-format off
    static const Option options[] = {
        {"CHAR", AF_CHAR},       {"VIRTUALKEY", AF_VIRTUALKEY}, {"SCANCODE", AF_SCANCODE},
        {"SHIFT", AF_SHIFT},     {"CONTROL", AF_CONTROL},       {"ALT", AF_ALT},
        {"LONEKEY", AF_LONEKEY}, {"SYSCOMMAND", AF_SYSCOMMAND}, {"HELP", AF_HELP},
    };
    // clang-format on
    while (true) {
      const Token &t = Peek();
      if (t.kind == TokenKind::End) {
        Next();
        break;
      }
      if (t.kind == TokenKind::Eof)
        return Fail(t, "BEGIN at line " + std::to_string(kw.line) + " is not closed by END");
      Accel e;
      e.line = t.line;
      if (t.kind == TokenKind::String) {
        std::string key = Next().text;
        if (key.size() == 2 && key[0] == '^') {
          e.flags |= AF_CONTROL;
          key = key.substr(1);
        }
        if (key.size() != 1)
          return Fail(t, "an accelerator key is one character, found \"" + key + "\"");
        e.key = static_cast<unsigned char>(key[0]);
        e.flags |= AF_CHAR;
      } else {
        int64_t v;
        if (!Number(v, "the key", 0, 0xFFFF)) return false;
        e.key = static_cast<uint16_t>(v);
      }
      if (!Comma("the key") || !Id16(e.cmd, "the command id")) return false;
      while (Peek().kind == TokenKind::Comma) {
        Next();
        const Token &o = Next();
        const Option *found = nullptr;
        for (const Option &opt : options)
          if (o.kind == TokenKind::Word && o.text == opt.word) found = &opt;
        if (!found)
          return Fail(o,
                      "expected an accelerator option (CHAR, VIRTUALKEY, SCANCODE, SHIFT, CONTROL, "
                      "ALT, LONEKEY, SYSCOMMAND, HELP), found " +
                          Describe(o));
        e.flags |= found->flag;
      }
      if ((e.flags & (AF_VIRTUALKEY | AF_SCANCODE)) && (e.flags & AF_CHAR) &&
          t.kind != TokenKind::String)
        return Fail(
            t, "an accelerator key is a character, a virtual key or a scan code, not two of them");
      if (t.kind != TokenKind::String && !(e.flags & (AF_VIRTUALKEY | AF_SCANCODE)))
        e.flags |= AF_CHAR;
      a.entries.push_back(e);
    }
    out_.accels.push_back(std::move(a));
    return true;
  }

  // ---- handlers and actions ------------------------------------------------------------------
  // [AFTER ms] action
  bool HandlerTail(Handler &h) {
    if (PeekWord("AFTER")) {
      Next();
      if (!Milliseconds(h.afterMs)) return false;
    }
    return ParseAction(h.action);
  }

  bool ParseAction(Action &a) {
    const Token &t = Next();
    a.line = t.line;
    if (t.kind != TokenKind::Word) return Fail(t, "expected an action, found " + Describe(t));
    struct Row {
      const char *word;
      ActionKind kind;
    };
    // clang-format off
    static const Row simple[] = {
        {"QUIT", ActionKind::Quit},         {"MINIMIZE", ActionKind::Minimize},
        {"MAXIMIZE", ActionKind::Maximize}, {"RESTORE", ActionKind::Restore},
        {"NOTHING", ActionKind::Nothing},   {"DISMISS", ActionKind::Dismiss},
    };
    // clang-format on
    for (const Row &r : simple)
      if (t.text == r.word) {
        a.kind = r.kind;
        return true;
      }
    // clang-format off
    static const Row withControl[] = {
        {"ENABLE", ActionKind::Enable}, {"DISABLE", ActionKind::Disable},
        {"SHOW", ActionKind::Show},     {"HIDE", ActionKind::Hide},
    };
    // clang-format on
    for (const Row &r : withControl) {
      if (t.text == r.word) {
        a.kind = r.kind;
        a.hasTarget = true;
        uint16_t id;
        if (!Id16(id, "the control id")) return false;
        a.target = id;
        return true;
      }
    }
    if (t.text == "OPEN") {
      a.kind = ActionKind::Open;
      a.hasTarget = true;
      if (!TemplateId(a.target, "the template id to open")) return false;
      if (PeekWord("MODAL")) {
        Next();
        a.mode = OpenMode::Modal;
      } else if (PeekWord("MODELESS")) {
        Next();
        a.mode = OpenMode::Modeless;
      }
      return true;
    }
    if (t.text == "CLOSE") {
      a.kind = ActionKind::Close;
      if (StartsOperand()) {
        a.hasTarget = true;
        if (!TemplateId(a.target, "the template id to close")) return false;
      }
      return true;
    }
    if (t.text == "SETTEXT") {
      a.kind = ActionKind::SetText;
      a.hasTarget = true;
      uint16_t id;
      if (!Id16(id, "the control id") || !Comma("the control id") ||
          !String(a.text, "the new text"))
        return false;
      a.target = id;
      return true;
    }
    if (t.text == "SETCHECK") {
      a.kind = ActionKind::SetCheck;
      a.hasTarget = true;
      uint16_t id;
      int64_t v;
      if (!Id16(id, "the control id") || !Comma("the control id") ||
          !Number(v, "the check state", 0, 2))
        return false;
      a.target = id;
      a.value = static_cast<int32_t>(v);
      return true;
    }
    static const Row onItem[] = {
        {"CHECKITEM", ActionKind::CheckItem},
        {"ENABLEITEM", ActionKind::EnableItem},
        {"DISABLEITEM", ActionKind::DisableItem},
    };
    for (const Row &r : onItem) {
      if (t.text != r.word) continue;
      a.kind = r.kind;
      a.hasTarget = true;
      uint16_t id;
      if (!Id16(id, "the menu item id")) return false;
      a.target = id;
      if (a.kind == ActionKind::CheckItem) {
        int64_t v;
        if (!Comma("the menu item id") || !Number(v, "the check state", 0, 1)) return false;
        a.value = static_cast<int32_t>(v);
      }
      return true;
    }
    if (t.text == "WAITPOINTER") {
      a.kind = ActionKind::WaitPointer;
      uint32_t ms;
      if (!Milliseconds(ms)) return false;
      a.value = static_cast<int32_t>(ms);
      return true;
    }
    if (t.text == "POPUP") {
      a.kind = ActionKind::Popup;
      a.hasTarget = true;
      return TemplateId(a.target, "the menu id");
    }
    if (t.text == "LOG") {
      a.kind = ActionKind::Log;
      return String(a.text, "the text to log");
    }
    return Fail(t, "unknown action '" + t.text + "'");
  }

  std::vector<Token> t_;
  size_t pos_ = 0;
  Template &out_;
  ParseError &err_;
  std::map<std::string, int64_t> defines_;
  int depth_ = 0;  // BEGIN blocks open around the current token
};

}  // namespace

const Window *Template::FindWindow(uint32_t templateId) const {
  for (const Window &w : windows)
    if (w.templateId == templateId) return &w;
  return nullptr;
}

const Menu *Template::FindMenu(uint32_t id) const {
  for (const Menu &m : menus)
    if (m.id == id) return &m;
  return nullptr;
}

const AccelTable *Template::FindAccel(uint32_t id) const {
  for (const AccelTable &a : accels)
    if (a.id == id) return &a;
  return nullptr;
}

const Control *FindControl(const std::vector<Control> &controls, uint16_t id) {
  for (const Control &c : controls) {
    if (c.id == id) return &c;
    if (const Control *inner = FindControl(c.children, id)) return inner;
  }
  return nullptr;
}

const Control *FindControl(const Window &w, uint16_t id) { return FindControl(w.controls, id); }

const MenuItem *FindMenuItem(const std::vector<MenuItem> &items, uint16_t id) {
  for (const MenuItem &mi : items) {
    if (!mi.separator && !mi.submenu && mi.id == id) return &mi;
    if (const MenuItem *inner = FindMenuItem(mi.items, id)) return inner;
  }
  return nullptr;
}

bool ParseTemplate(std::string_view text, Template &out, ParseError &err) {
  out = Template{};
  std::vector<Token> tokens;
  LexError le;
  if (!Tokenize(text, tokens, le)) {
    err.line = le.line;
    err.message = le.message;
    return false;
  }
  Template parsed;
  if (!Parser(std::move(tokens), parsed, err).Run()) return false;
  out = std::move(parsed);
  return true;
}

std::string FormatError(std::string_view file, const ParseError &err) {
  return std::string(file) + ":" + std::to_string(err.line) + ": error: " + err.message;
}

}  // namespace pmapp
