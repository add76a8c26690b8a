#pragma once
#include <QString>

namespace platform {

// The one rule for what the programs and tools may open, create, write or
// run: every folder on the way to it, every link on the way and the thing
// itself belong to the operator or to root, and neither group nor others may
// write them (a root folder with the sticky bit, such as /tmp, is fine:
// nobody can replace there what is not theirs). Inside the data root every
// one of them must be the operator's own.
//
// Each check returns an empty string when the path may be used. Otherwise
// the message says, in the operator's language, what is wrong and how to fix
// it: the chmod command for what the operator owns, a word to the
// administrator for what it does not. What does not exist yet passes: the
// folders above it have been checked, so only the operator can make it.

enum class Expect { Folder, File };

// `path` as a folder or file of the data root.
QString trustProblem(const QString& path, Expect expect);

// The data root, its database folder `sa`, the database with its side
// files and clinic.txt: what every program checks before it touches any of
// them.
QString dataTrustProblem();

// A program to run, such as the help program at <root>/kikyoguide: the link
// there and everything it leads to. The program itself may be root's, as an
// installed one is.
QString programTrustProblem(const QString& path);

} // namespace platform
