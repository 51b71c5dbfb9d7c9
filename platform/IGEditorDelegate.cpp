/*
 * Supplies the delegate's default constructor and destructor out of line.
 */
#include "IGEditorDelegate.h"

namespace iplug {

IGEditorDelegate::IGEditorDelegate() = default;
IGEditorDelegate::~IGEditorDelegate() = default;

} // namespace iplug
