/*
 * dlgtemplate.h: reading a dialog template block into a tree the dialog manager walks.
 */
#ifndef PM_CONTROLS_DLGTEMPLATE_H
#define PM_CONTROLS_DLGTEMPLATE_H

#include "os2.h"

#include <string>
#include <vector>

namespace ctl {

// One item of a checked template. ctlData points into the template block.
struct DlgItemView {
  DLGTITEM item{};
  std::string cls;
  std::string text;
  const BYTE *ctlData = nullptr;
  std::vector<DlgItemView> children;
};

// Checks the block and reads its items. False when any offset, length or children count does
// not fit the block, or items are left over.
bool ReadDlgTemplate(const DLGTEMPLATE *p, DlgItemView &root);

}  // namespace ctl

#endif
