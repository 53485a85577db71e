#pragma once
// Running one write of the system under one injected fault, in a child
// process, and bringing back what happened.
//
// The child is where a fault can be made without touching the test binary:
// a file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write past
// it fails with EFBIG instead of killing the process), or a 64 KB tmpfs
// mounted over the database directory in a mount namespace of its own, which
// vanishes with the child. A crash of the code under test shows as the
// child's signal instead of taking the whole test binary with it.
//
// The child reports through a pipe: how the write ended (success, a
// rubrikon::Error with its message and path, another exception), the
// descriptors for writing it left open, the temporary files it left behind, and the
// bytes of the files that existed before, read before the fault and after
// the write (the parent cannot see into the child's tmpfs).

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/support/child_process.h"
#include "rubrikon/error.h"

namespace rubrikon::test::faults {

enum class Fault {
  MissingFolder,    // the folder was removed (a database on a stick that was pulled)
  FileIsDirectory,  // a directory stands where the file is to be written
  FolderIsFile,     // a plain file stands where the folder should be
  FileSizeLimit,    // RLIMIT_FSIZE: writes past a few bytes more than the file had fail
  FullDisk,         // a 64 KB tmpfs, filled up before the write
};

inline const char* fault_name(Fault f) {
  switch (f) {
    case Fault::MissingFolder:
      return "MissingFolder";
    case Fault::FileIsDirectory:
      return "FileIsDirectory";
    case Fault::FolderIsFile:
      return "FolderIsFile";
    case Fault::FileSizeLimit:
      return "FileSizeLimit";
    case Fault::FullDisk:
      return "FullDisk";
  }
  return "?";
}

// One write under test. Both steps run in the child: `prepare` before the
// fault is made (it creates the files that exist before), `operation` under
// it.
struct Steps {
  std::function<void()> prepare;
  std::function<void()> operation;
};

// The folders of one run: the one the fault is made on (`db`, holding the
// file written) and one beside it that the fault leaves alone (`src`, for
// inputs such as the document being saved or the bases being linked from).
struct Folders {
  std::string root;  // holds db/ and src/
  std::string db() const { return root + "/db/"; }
  std::string src() const { return root + "/src/"; }
};

struct Report {
  std::string skipped;  // non-empty: the fault cannot be made here, and why
  enum class End { Success, SystemError, OtherException, Crashed } end = End::Success;
  std::string message, path, what;
  int signal = 0;
  int leaked_descriptors = 0;
  std::vector<std::string> temporaries;       // ".rubrikon-*" left in db/
  std::map<std::string, std::string> before;  // by name relative to root
  std::map<std::string, std::string> after;   // kMissing when gone
};

inline const std::string kMissing = "<missing>";

namespace detail {

inline void put(std::string& out, const std::string& field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
}
inline std::string take(const std::string& in, std::size_t& at) {
  const auto colon = in.find(':', at);
  if (colon == std::string::npos) throw std::runtime_error("truncated report");
  const std::size_t n = std::stoul(in.substr(at, colon - at));
  std::string s = in.substr(colon + 1, n);
  at = colon + 1 + n;
  return s;
}

inline std::string serialize(const Report& r) {
  std::string out;
  put(out, r.skipped);
  put(out, std::to_string(static_cast<int>(r.end)));
  put(out, r.message);
  put(out, r.path);
  put(out, r.what);
  put(out, std::to_string(r.leaked_descriptors));
  put(out, std::to_string(r.temporaries.size()));
  for (const auto& t : r.temporaries) put(out, t);
  put(out, std::to_string(r.before.size()));
  for (const auto& [k, v] : r.before) {
    put(out, k);
    put(out, v);
    put(out, r.after.at(k));
  }
  return out;
}

inline Report deserialize(const std::string& in) {
  Report r;
  std::size_t at = 0;
  r.skipped = take(in, at);
  r.end = static_cast<Report::End>(std::stoi(take(in, at)));
  r.message = take(in, at);
  r.path = take(in, at);
  r.what = take(in, at);
  r.leaked_descriptors = std::stoi(take(in, at));
  for (int n = std::stoi(take(in, at)); n > 0; --n) r.temporaries.push_back(take(in, at));
  for (int n = std::stoi(take(in, at)); n > 0; --n) {
    const std::string k = take(in, at);
    r.before[k] = take(in, at);
    r.after[k] = take(in, at);
  }
  return r;
}

inline std::string slurp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kMissing;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Descriptors open for writing. Those open for reading are no leak of a
// writer: the base indexes keep each base they have read open on purpose.
inline int open_write_descriptors() {
  std::vector<std::string> fds;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
    fds.push_back(e.path().filename().string());
  int n = 0;
  for (const auto& fd : fds) {
    std::ifstream info("/proc/self/fdinfo/" + fd);
    std::string key, value;
    while (info >> key >> value) {
      if (key != "flags:") continue;
      if ((std::stoul(value, nullptr, 8) & O_ACCMODE) != O_RDONLY) ++n;
      break;
    }
  }
  return n;
}

// Fills the file system holding `folder` until a write fails for want of space.
inline void fill_up(const std::string& folder) {
  const int fd = ::open((folder + "zz-filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create the filler");
  const std::string block(4096, 'x');
  for (;;) {
    const ssize_t n = ::write(fd, block.data(), block.size());
    if (n < static_cast<ssize_t>(block.size())) break;
  }
  ::close(fd);
}

inline bool is_regular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
inline std::size_t size_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// The child's part. Returns the report; never returns to the test itself.
inline Report child(const Folders& folders, const std::function<Steps(const Folders&)>& make, Fault fault,
                    const std::string& target, const std::vector<std::string>& kept, bool limit_past_end) {
  Report r;
  const std::string db = folders.root + "/db";
  if (fault == Fault::FullDisk) {
    // A mount namespace of our own keeps the tmpfs out of everyone else's
    // sight and takes it away when the child ends.
    if (::unshare(CLONE_NEWNS) != 0) {
      r.skipped = std::string("no mount namespace here: ") + std::strerror(errno);
      return r;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      r.skipped = std::string("cannot make mounts private: ") + std::strerror(errno);
      return r;
    }
    if (::mount("tmpfs", db.c_str(), "tmpfs", 0, "size=64k") != 0) {
      r.skipped = std::string("cannot mount a 64 KB tmpfs: ") + std::strerror(errno);
      return r;
    }
  }

  Steps steps = make(folders);
  steps.prepare();
  for (const auto& name : kept) r.before[name] = slurp(folders.root + "/" + name);

  // The fault.
  const std::string moved = folders.root + "/db.gone";
  const std::string target_path = folders.db() + target;
  struct rlimit old_limit {};
  switch (fault) {
    case Fault::MissingFolder:
      std::filesystem::rename(db, moved);
      break;
    case Fault::FolderIsFile:
      std::filesystem::rename(db, moved);
      std::ofstream(db) << "not a folder";
      break;
    case Fault::FileIsDirectory:
      std::filesystem::remove(target_path);
      std::filesystem::create_directory(target_path);
      break;
    case Fault::FileSizeLimit: {
      ::signal(SIGXFSZ, SIG_IGN);
      ::getrlimit(RLIMIT_FSIZE, &old_limit);
      // An append gets a few bytes past what the file holds, so that it gets
      // under way and then fails, as on a disk that fills while it writes; a
      // file written anew gets those few bytes only.
      struct rlimit limit = old_limit;
      limit.rlim_cur = (limit_past_end ? size_of(target_path) : 0) + 7;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      break;
    }
    case Fault::FullDisk:
      fill_up(folders.db());
      break;
  }

  const int descriptors = open_write_descriptors();
  try {
    steps.operation();
    r.end = Report::End::Success;
  } catch (const Error& e) {
    r.end = Report::End::SystemError;
    r.message = e.message();
    r.path = e.path();
    r.what = e.what();
  } catch (const std::exception& e) {
    r.end = Report::End::OtherException;
    r.what = e.what();
  }
  // Whatever the write left open would be open for the rest of a program
  // that goes on after the error.
  r.leaked_descriptors = open_write_descriptors() - descriptors;
  steps = {};  // objects the steps hold may own descriptors and files
  if (fault == Fault::FileSizeLimit) ::setrlimit(RLIMIT_FSIZE, &old_limit);

  const bool folder_moved = fault == Fault::MissingFolder || fault == Fault::FolderIsFile;
  for (const auto& name : kept) {
    std::string where = folders.root + "/" + name;
    if (folder_moved && name.starts_with("db/")) where = moved + "/" + name.substr(3);
    r.after[name] = slurp(where);
  }
  const std::string listed = folder_moved ? moved : db;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(listed, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".rubrikon-")) r.temporaries.push_back(name);
  }
  return r;
}

}  // namespace detail

// Runs the write in a child process under `fault`. `target` is the file (in
// db/) whose write is to fail; `kept` the files (relative to the root, like
// "db/udbasen.txt") whose bytes are compared before and after. An append
// (`limit_past_end`) gets its size limit past the target's end.
inline Report run_under_fault(const Folders& folders, const std::function<Steps(const Folders&)>& make, Fault fault,
                              const std::string& target, const std::vector<std::string>& kept, bool limit_past_end) {
  std::filesystem::create_directories(folders.db());
  std::filesystem::create_directories(folders.src());
  const ChildResult child = run_in_child([&](int&) {
    try {
      return detail::serialize(detail::child(folders, make, fault, target, kept, limit_past_end));
    } catch (const std::exception& e) {
      Report r;
      r.skipped = std::string("the test's own set-up failed: ") + e.what();
      return detail::serialize(r);
    }
  });
  if (child.signal != 0) {
    Report r;
    r.end = Report::End::Crashed;
    r.signal = child.signal;
    return r;
  }
  return detail::deserialize(child.report);
}

}  // namespace rubrikon::test::faults
