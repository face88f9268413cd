// The passwords that a new installation starts with. They are build settings of TVSETUP, so a
// SysOp who builds the tools chooses them once and every writer takes them from here.
#pragma once

#include <string_view>

namespace torva::datafiles {

// The SysOp password of STUFF.DAT and of the SysOp account in USER.LST.
std::string_view initial_sysop_password();
// The shuttle logon password of STUFF.DAT.
std::string_view initial_shuttle_password();

} // namespace torva::datafiles
