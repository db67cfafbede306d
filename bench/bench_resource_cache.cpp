// Loading the servers' command resources: 200 and 2,000 generated resource files, each with a
// hundred launchers, a menu, a toolbar and a hotkey table of links, one tree copy and one system
// update, read from text (parse and the post-load routine into an emptied registry) and from the
// binary resource cache written from them. Both cases report resources per second; the ratio case
// loads both ways in each iteration and reports the text time over the cache time as "text/cache".
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/CommandTrees.h"
#include "catalog/ResourceCache.h"
#include "catalog/ResourceFiles.h"
#include "catalog/ServerResources.h"

namespace {

// The link ranges in ResourceFile must stay below this number, or links would name launchers that
// the file does not define.
constexpr int kLaunchers = 100;

// Builds one server's file as text. Every id starts with the server's name, so files loaded
// together do not clash, and the trees refer to launchers by the ids written in the first loop.
std::string ResourceFile(const std::string& server) {
  std::string text;
  for (int i = 0; i < kLaunchers; ++i) {
    const std::string n = std::to_string(i);
    text += "PL " + server + "_PL" + n + " Command='" + server + ":Command" + n + "' Caption='&Command " + n +
            "' Params='Mode=" + n + "|Kind=All' Image='Cmd" + n + ".bmp' Description='Runs command " + n + "'" +
            (i < 12 ? " Shortcut1='Ctrl+F" + std::to_string(i + 1) + "'" : std::string()) + " End\r\n";
  }
  // Writes a tree with links to the launchers from "from" up to from + count - 1; the toolbar's
  // (20, 30) links launchers 20 to 49.
  const auto tree = [&](const std::string& id, const std::string& caption, int from, int count) {
    std::string t = "Tree " + server + "_" + id + " Caption='" + caption + "' TopLevel='True'\r\n";
    for (int i = from; i < from + count; ++i) {
      t += "    Link " + server + "_" + id + "_" + std::to_string(i) + " PLID='" + server + "_PL" +
           std::to_string(i) + "'  End\r\n";
      // The separator follows the launcher's number, not its position in the tree: the toolbar
      // gets three, after 29, 39 and 49, and the keys tree one, after 9.
      if (i % 10 == 9) t += "    Separator " + server + "_" + id + "_S" + std::to_string(i) + "  End\r\n";
    }
    return t + "End\r\n";
  };
  text += tree("Menu", "&File", 0, 60);
  text += tree("Toolbar", "Tools", 20, 30);
  // Covers launchers 0 to 11, exactly those given a shortcut above (Ctrl+F1 to Ctrl+F12); change
  // both limits together.
  text += tree("Keys", "Keys", 0, 12);
  // The copy and the change below name their targets by id, so the "_Menu" tree and launcher
  // "_PL0" must keep those ids.
  text += "Tree " + server + "_Bar TopLevel='True'\r\n    TreeCopy " + server + "_Copy OriginalID='" + server +
          "_Menu' IDSuffix='_Copy'  End\r\nEnd\r\n";
  text += "Change " + server + "_Rename TargetID='" + server + "_PL0' Field0='Caption' Value0='&Open'  End\r\n";
  return text;
}

// Owns the temporary folder with the generated files, but loads into the shared ResourcesList().
// The load methods do not empty that list, so the caller does it before each load.
class TGeneratedResources {
 public:
  explicit TGeneratedResources(int servers) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeb-bench-rcsXXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    FFolder = pattern;
    for (int s = 0; s < servers; ++s) {
      const std::string server = "Srv" + std::to_string(s);
      const std::string path = FFolder + "/" + server + ".RCS";
      // The temporary stream is closed at the end of this statement, so the file is complete
      // before anything parses it.
      std::ofstream(path, std::ios::binary) << ResourceFile(server);
      FPaths.push_back(path);
    }
    RegisterServerResourceClasses();
  }
  ~TGeneratedResources() {
    // The list outlives this object, so it is emptied here and the next benchmark does not start
    // with these resources.
    ResourcesList().DeleteAll();
    std::error_code error;
    // With the error_code argument a failed removal is reported there and does not throw from the
    // destructor.
    std::filesystem::remove_all(FFolder, error);
  }
  const std::vector<std::string>& Paths() const { return FPaths; }
  std::string CachePath() const { return FFolder + "/resources.cache"; }

  // Parses every file first and runs the post-load routine once over them all, so its cost is part
  // of the text time.
  void LoadFromText() const {
    for (const std::string& path : FPaths) TRCSFile(path).Parse(true, false, TFileTokenizer::TMode::Normal, false);
    ProcessLoadedResources();
  }
  // Reads the text once and writes the cache from it.
  bool WriteCache() const {
    // Starts from an empty list so that the cache holds one load of these files and nothing left
    // from before. The list stays filled afterwards.
    ResourcesList().DeleteAll();
    LoadFromText();
    return ResourcesList().SaveResourcesCache(CachePath(), FPaths);
  }
  // Passes the same paths in the same order as WriteCache did; false means the cache was not
  // loaded.
  bool LoadFromCache() const { return ResourcesList().LoadResourcesCache(CachePath(), FPaths); }

 private:
  std::string FFolder;
  std::vector<std::string> FPaths;
};

void BM_LoadResources_FromText(benchmark::State& state) {
  const TGeneratedResources resources(static_cast<int>(state.range(0)));
  int64_t loaded = 0;
  for (auto _ : state) {
    // Emptying the list is needed before each load but is not part of it, so the clock stands
    // still meanwhile.
    state.PauseTiming();
    ResourcesList().DeleteAll();
    state.ResumeTiming();
    resources.LoadFromText();
    loaded = ResourcesList().GetCount();
  }
  // Each pass loads the same files, so the last count stands for every iteration.
  state.SetItemsProcessed(state.iterations() * loaded);
  state.counters["resources"] = static_cast<double>(loaded);
}

void BM_LoadResources_FromCache(benchmark::State& state) {
  const TGeneratedResources resources(static_cast<int>(state.range(0)));
  // Written once before the loop, so neither the parse nor the save is timed.
  if (!resources.WriteCache()) {
    state.SkipWithError("the cache could not be written");
    return;
  }
  int64_t loaded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResourcesList().DeleteAll();
    state.ResumeTiming();
    if (!resources.LoadFromCache()) {
      state.SkipWithError("the cache was refused");
      return;
    }
    loaded = ResourcesList().GetCount();
  }
  state.SetItemsProcessed(state.iterations() * loaded);
  state.counters["resources"] = static_cast<double>(loaded);
}

// Both loads in every iteration, timed apart; the iteration's time is their sum.
void BM_LoadResources_TextOverCache(benchmark::State& state) {
  using TClock = std::chrono::steady_clock;
  const TGeneratedResources resources(static_cast<int>(state.range(0)));
  if (!resources.WriteCache()) {
    state.SkipWithError("the cache could not be written");
    return;
  }
  TClock::duration text{}, cache{};
  for (auto _ : state) {
    ResourcesList().DeleteAll();
    const TClock::time_point start = TClock::now();
    resources.LoadFromText();
    const TClock::time_point parsed = TClock::now();
    // Emptying falls between the two measured spans and counts in neither. With 300 ms for text,
    // 50 ms for emptying and 30 ms for the cache, the iteration's time is 330 ms.
    ResourcesList().DeleteAll();
    const TClock::time_point emptied = TClock::now();
    if (!resources.LoadFromCache()) {
      state.SkipWithError("the cache was refused");
      return;
    }
    const TClock::time_point end = TClock::now();
    text += parsed - start;
    cache += end - emptied;
    state.SetIterationTime(std::chrono::duration<double>((parsed - start) + (end - emptied)).count());
  }
  // Divides the summed times rather than averaging ratios per iteration: 300 + 100 ms over 20 + 20
  // ms gives 10. The lower bound prevents a division by zero.
  state.counters["text/cache"] = std::chrono::duration<double>(text).count() /
                                 std::max(std::chrono::duration<double>(cache).count(), 1e-12);
}

BENCHMARK(BM_LoadResources_FromText)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadResources_FromCache)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
// UseManualTime makes the reported time the one given to SetIterationTime, which leaves the
// emptying out.
BENCHMARK(BM_LoadResources_TextOverCache)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
