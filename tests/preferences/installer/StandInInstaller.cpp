// A stand-in for the product's installer, for the updates launcher's tests: it takes the session
// as the real installer does, from the file that its switch "-SessionFile:<path>" names, and
// deletes that file. It then reports, into the file that $ZEB_STANDIN_REPORT names (written whole
// under another name, then renamed), its process id, the session file's mode in octal and the
// session text, one "name=value" line each, and waits until "<report>.done" exists (at most 20
// seconds), so that a test can look at its process while it runs.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  const char* report = std::getenv("ZEB_STANDIN_REPORT");
  if (!report) return 2;
  const std::string prefix = "-SessionFile:";
  std::string sessionFile;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(prefix, 0) == 0) sessionFile = std::string(argv[i]).substr(prefix.size());

  std::string session = "(no session file)";
  char mode[16] = "none";
  if (!sessionFile.empty()) {
    struct stat st;
    if (::stat(sessionFile.c_str(), &st) == 0) std::snprintf(mode, sizeof mode, "%o", st.st_mode & 07777);
    std::ifstream in(sessionFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    session = text.str();
    ::unlink(sessionFile.c_str());
  }
  const std::string partial = std::string(report) + ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    out << "pid=" << ::getpid() << "\nmode=" << mode << "\nsession=" << session << "\n";
  }
  if (std::rename(partial.c_str(), report) != 0) return 3;
  const std::string done = std::string(report) + ".done";
  for (int i = 0; i < 400 && ::access(done.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}
