/*
 * module.cpp: module handles for shared libraries. DosQueryModuleHandle finds a library that is
 * already loaded by its module name, DosLoadModule loads one, DosQueryProcAddr finds an exported
 * name or ordinal (a module definition's, or PLAT_EXPORT_ORDINAL in bsedos.h) in it,
 * DosQueryModuleName gives its path, DosFreeModule undoes a DosLoadModule.
 *
 * A module name matches a library file case-insensitively as <name>, lib<name>.so or <name>.so,
 * with any version suffix after ".so" and a ".DLL" on the name ignored: "KIRVDLL" is
 * libkirvdll.so. Handles are numbers of this process (one per library path, never reused);
 * another process learns a module through its path.
 *
 * A library with a module definition (MODULE_DEFINITION, bsedos.h) exports by ordinal and has
 * a shared data object: a named object of the desktop's arena, "\SHAREMEM\MODULE\<NAME>",
 * attached on the first load or lookup in each process and freed with the last DosFreeModule
 * that unloads the library.
 */
#include "dosint.h"

#include "bsedos.h"
#include "bsemem.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

constexpr HMODULE kFirstHandle = 0x100;

struct Module {
  std::string path;
  void *handle = nullptr;       // from dlopen; kept while loads > 0, or taken for DosQueryProcAddr
  int loads = 0;                // DosLoadModule calls not yet freed
  bool probe = false;           // handle came from an RTLD_NOLOAD lookup
  const MODDEF *def = nullptr;  // its definition, once looked for
  bool defLooked = false;
  void *shared = nullptr;  // its shared data object in this process
};

std::mutex g_lock;
std::vector<Module> &g_modules =
    *new std::vector<Module>;  // never destroyed, as exit routines may run late

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Canonical(const std::string &path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

// The module name a library file answers to: "libkirvdll.so.1" -> "libkirvdll.so".
std::string FileKey(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string base = Lower(slash == std::string_view::npos ? path : path.substr(slash + 1));
  size_t so = base.find(".so.");
  if (so != std::string::npos) base.resize(so + 3);
  return base;
}

bool NameMatches(const std::string &want, const std::string &path) {
  std::string key = FileKey(path);
  return key == want || key == "lib" + want + ".so" || key == want + ".so";
}

std::string ModuleName(std::string_view name) {
  std::string n = Lower(name);
  if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dll") == 0) n.resize(n.size() - 4);
  return n;
}

struct Finder {
  std::string want;      // module name, lower case
  std::string wantPath;  // or a path
  std::string found;
};

int Visit(struct dl_phdr_info *info, size_t, void *data) {
  auto *f = static_cast<Finder *>(data);
  std::string path = info->dlpi_name ? info->dlpi_name : "";
  if (path.empty()) {  // the program itself
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 0;
    path.assign(exe, static_cast<size_t>(n));
  }
  bool hit = f->wantPath.empty() ? NameMatches(f->want, path) : Canonical(path) == f->wantPath;
  if (!hit) return 0;
  f->found = Canonical(path);
  return 1;
}

HMODULE HandleFor(const std::string &path) {  // caller holds g_lock
  for (size_t i = 0; i < g_modules.size(); ++i)
    if (g_modules[i].path == path) return kFirstHandle + static_cast<HMODULE>(i);
  g_modules.push_back(Module{path});
  return kFirstHandle + static_cast<HMODULE>(g_modules.size() - 1);
}

Module *Lookup(HMODULE h) {  // caller holds g_lock
  if (h < kFirstHandle || h - kFirstHandle >= g_modules.size()) return nullptr;
  return &g_modules[h - kFirstHandle];
}

bool FindLoaded(std::string_view name, std::string &path) {
  Finder f;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    std::string p;
    if (dos::ResolvePath(name, p) != NO_ERROR) return false;
    f.wantPath = Canonical(p);
  } else {
    f.want = ModuleName(name);
  }
  dl_iterate_phdr(Visit, &f);
  if (f.found.empty()) return false;
  path = f.found;
  return true;
}

std::vector<std::string> LibraryDirs() {
  std::vector<std::string> dirs;
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&DosLoadModule), &info) && info.dli_fname) {
    std::string self = Canonical(info.dli_fname);
    dirs.push_back(self.substr(0, self.rfind('/')));
  }
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string e(exe, static_cast<size_t>(n));
    std::string dir = e.substr(0, e.rfind('/'));
    if (dirs.empty() || dirs[0] != dir) dirs.push_back(dir);
  }
  return dirs;
}

// A handle for symbol lookups while the library is loaded (taken with RTLD_NOLOAD when this
// process did not load it through DosLoadModule). Caller holds g_lock.
void *SymbolHandle(Module &m) {
  if (m.handle) return m.handle;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  bool self = n > 0 && Canonical(std::string(exe, static_cast<size_t>(n))) == m.path;
  m.handle = dlopen(self ? nullptr : m.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  m.probe = m.handle != nullptr;
  return m.handle;
}

// Finds the module's definition and attaches its shared data object. Caller holds g_lock.
// A module without a definition has nothing to attach; a data object that cannot be had (no
// desktop) leaves *ppv as it is.
void Attach(Module &m) {
  if (!m.defLooked) {
    void *h = SymbolHandle(m);
    if (!h) return;
    m.defLooked = true;
    m.def = static_cast<const MODDEF *>(dlsym(h, MODDEF_SYMBOL));
  }
  if (!m.def || !m.def->data || m.shared) return;
  const MODDATA &d = *m.def->data;
  if (d.cb == 0 || d.cbInit > d.cb || !m.def->name) return;
  std::string name = "\\SHAREMEM\\MODULE\\";
  for (const char *p = m.def->name; *p; ++p)
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  void *p = nullptr;
  APIRET rc = DosGetNamedSharedMem(&p, name.c_str(), PAG_READ | PAG_WRITE);
  if (rc != NO_ERROR) {
    rc = DosAllocSharedMem(&p, name.c_str(), d.cb, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc == ERROR_ALREADY_EXISTS) {
      rc = DosGetNamedSharedMem(&p, name.c_str(), PAG_READ | PAG_WRITE);
    } else if (rc == NO_ERROR) {
      auto *bytes = static_cast<unsigned char *>(p);
      if (d.init && d.cbInit) memcpy(bytes, d.init, d.cbInit);
      for (ULONG i = 0; i < d.cRelocs; ++i) {
        if (!d.relocs || d.relocs[i] + 4 > d.cb) continue;
        uint32_t v;
        memcpy(&v, bytes + d.relocs[i], 4);
        v += static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
        memcpy(bytes + d.relocs[i], &v, 4);
      }
    }
  }
  if (rc != NO_ERROR) return;
  m.shared = p;
  if (d.ppv) *d.ppv = p;
}

// After the last DosFreeModule: when the library is really gone, its data object goes too.
void Detach(Module &m) {
  if (!m.shared) return;
  void *still = dlopen(m.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (still) {
    dlclose(still);
    return;
  }
  DosFreeMem(m.shared);
  m.shared = nullptr;
  m.def = nullptr;
  m.defLooked = false;
}

}  // namespace

APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod) {
  if (!pszModname || !*pszModname || !phmod) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (!FindLoaded(pszModname, path)) return ERROR_MOD_NOT_FOUND;
  std::lock_guard<std::mutex> g(g_lock);
  *phmod = HandleFor(path);
  Attach(*Lookup(*phmod));
  return NO_ERROR;
}

APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch) {
  if (!pch) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> g(g_lock);
  Module *m = Lookup(hmod);
  if (!m) return ERROR_INVALID_HANDLE;
  if (m->path.size() + 1 > cbName) return ERROR_BAD_LENGTH;
  memcpy(pch, m->path.c_str(), m->path.size() + 1);
  return NO_ERROR;
}

APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod) {
  if (!pszModname || !*pszModname || !phmod) return ERROR_INVALID_PARAMETER;
  std::string name = pszModname;
  std::vector<std::string> tries;
  if (name.find_first_of("/\\") != std::string::npos) {
    std::string p;
    if (dos::ResolvePath(name, p) == NO_ERROR) tries.push_back(p);
  } else {
    std::string lower = ModuleName(name);
    tries = {"lib" + lower + ".so", lower + ".so", name, "lib" + name + ".so"};
  }
  void *h = nullptr;
  for (const auto &t : tries)
    if ((h = dlopen(t.c_str(), RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
  if (!h && tries.size() > 1) {
    // Beside this library and beside the program, where the project's libraries live. (The
    // search path of the calling library is not a reliable guide: a sanitizer runtime that
    // intercepts dlopen becomes the caller.)
    for (const auto &dir : LibraryDirs()) {
      for (const auto &t : tries)
        if ((h = dlopen((dir + "/" + t).c_str(), RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
      if (h) break;
    }
  }
  if (!h) {
    if (pszName && cbName > 0) {
      size_t n = std::min<size_t>(name.size(), cbName - 1);
      memcpy(pszName, name.data(), n);
      pszName[n] = 0;
    }
    return ERROR_MOD_NOT_FOUND;
  }
  struct link_map *lm = nullptr;
  std::string path = name;
  if (dlinfo(h, RTLD_DI_LINKMAP, &lm) == 0 && lm && lm->l_name && lm->l_name[0])
    path = Canonical(lm->l_name);
  std::lock_guard<std::mutex> g(g_lock);
  HMODULE hm = HandleFor(path);
  Module *m = Lookup(hm);
  if (m->handle && m->loads > 0) {
    dlclose(h);  // one dlopen reference stands for all our loads
  } else {
    if (m->handle && m->probe) dlclose(m->handle);
    m->handle = h;
    m->probe = false;
  }
  m->loads++;
  Attach(*m);
  *phmod = hm;
  return NO_ERROR;
}

APIRET APIENTRY DosFreeModule(HMODULE hmod) {
  std::lock_guard<std::mutex> g(g_lock);
  Module *m = Lookup(hmod);
  if (!m) return ERROR_INVALID_HANDLE;
  if (m->loads == 0) return ERROR_INVALID_ACCESS;  // not loaded through DosLoadModule
  if (--m->loads == 0) {
    dlclose(m->handle);
    m->handle = nullptr;
    Detach(*m);
  }
  return NO_ERROR;
}

APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn) {
  if (!ppfn) return ERROR_INVALID_PARAMETER;
  if (ordinal == 0 && (!pszName || !*pszName)) return ERROR_INVALID_ORDINAL;
  if (ordinal > 0xFFFF) return ERROR_INVALID_ORDINAL;
  std::lock_guard<std::mutex> g(g_lock);
  Module *m = Lookup(hmod);
  if (!m) return ERROR_INVALID_HANDLE;
  void *h = SymbolHandle(*m);  // known through DosQueryModuleHandle: only while still loaded
  if (!h) return ERROR_INVALID_HANDLE;
  Attach(*m);
  // A data item of the module definition, by ordinal or by name, lies in the shared object.
  auto dataItem = [&](const MODEXPORT &e) -> APIRET {
    if (!m->shared || !m->def->data || e.offset >= m->def->data->cb) return ERROR_INVALID_ORDINAL;
    *ppfn = reinterpret_cast<PFN>(static_cast<char *>(m->shared) + e.offset);
    return NO_ERROR;
  };
  if (ordinal != 0) {
    for (ULONG i = 0; m->def && i < m->def->cExports; ++i) {
      const MODEXPORT &e = m->def->exports[i];
      if (e.ordinal != ordinal) continue;
      if (e.kind == MODEXP_DATA) return dataItem(e);
      void *sym = e.name ? dlsym(h, e.name) : nullptr;
      if (!sym) return ERROR_INVALID_ORDINAL;
      *ppfn = reinterpret_cast<PFN>(sym);
      return NO_ERROR;
    }
    // Exported with PLAT_EXPORT_ORDINAL: a pointer to the function under a fixed name.
    std::string slot = "PlatOrdinal_" + std::to_string(ordinal);
    auto *p = static_cast<void (*const *)(void)>(dlsym(h, slot.c_str()));
    if (!p || !*p) return ERROR_INVALID_ORDINAL;
    *ppfn = reinterpret_cast<PFN>(*p);
    return NO_ERROR;
  }
  for (ULONG i = 0; m->def && i < m->def->cExports; ++i) {
    const MODEXPORT &e = m->def->exports[i];
    if (e.kind == MODEXP_DATA && e.name && strcmp(e.name, pszName) == 0) return dataItem(e);
  }
  void *sym = dlsym(h, pszName);
  if (!sym) return ERROR_PROC_NOT_FOUND;
  *ppfn = reinterpret_cast<PFN>(sym);
  return NO_ERROR;
}
