#pragma once

// Root reads and writes a file whatever its mode says, so a test of a file nobody may read or write
// proves nothing as root, and CI runs as root. Such a test begins with
//     if (!RunsWithoutPrivileges()) return;
// Without the privileges that pass over a file's mode (a normal user), it returns true and the test
// goes on. With them, the test runs again in a child process of this program that keeps its user id,
// so the folders and files it makes stay its own, but holds no capability at all, so a file's mode
// binds it as it binds anybody; the parent reports the child's outcome and returns false.

#include "ThisTestAgain.h"

#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace without_privileges {

inline constexpr const char* kChildVariable = "TESSARO_TEST_WITHOUT_PRIVILEGES";

inline bool capabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

// Whether the process may pass over a file's mode: read, search, write or change it as not its owner.
inline bool passesOverFileModes()
{
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (!capabilities(data))
        return ::geteuid() == 0;
    const unsigned overriding =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    // The permitted set counts too: access(2) answers root from it, not from the effective set.
    return ((data[0].effective | data[0].permitted) & overriding) != 0;
}

} // namespace without_privileges

// Called first thing in a test program's main, before any thread starts: in the child that
// RunsWithoutPrivileges starts, lets go of every capability, also for whatever it runs.
inline void DropPrivilegesWhenAsked()
{
    if (!std::getenv(without_privileges::kChildVariable))
        return;
    // A program this child starts gains none back, not even as root.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::syscall(SYS_capset, &header, none) != 0) {
        std::perror("cannot let go of the capabilities");
        std::exit(1);
    }
}

inline bool RunsWithoutPrivileges()
{
    using namespace without_privileges;
    if (!passesOverFileModes())
        return true;
    if (std::getenv(kChildVariable)) {
        ADD_FAILURE() << "the test program's main keeps its capabilities: call DropPrivilegesWhenAsked() first";
        return false;
    }
    QProcessEnvironment child;
    child.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    RunThisTestAgain(child);
    return false;
}
