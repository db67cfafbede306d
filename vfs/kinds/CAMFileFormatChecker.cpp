/*
 * Recognises ODB++ and other CAM text files by searching their first 2048 bytes for marker words.
 * CheckFileFormat drives it: compound and non-text files are refused, the header is loaded into
 * FFileHeader, and then the ODB, report and data tests run in that order, the first match choosing
 * the sub-kind. The marker tests read that shared header, so they mean nothing until
 * CheckFileFormat has filled it.
 */
#include "vfs/kinds/CAMFileFormatChecker.h"

#include "vfs/VFSClientFiles.h"
#include "vfs/VFSRoutines.h"
#include "vfs/kinds/VFSFileContent.h"

namespace {

// Markers beyond this many bytes are not seen, so a file is judged by its beginning alone.
constexpr std::size_t kHeaderSize = 2048;

// The search is for plain substrings: D01 also finds D01*, while D1* is a separate spelling that
// D01 would miss.
const char* const kGerberDrawCodes[] = {"D01", "D01*", "D1*", "D02", "D02*", "D2*", "D03", "D03*", "D3*"};
const char* const kGerberGCodes[] = {"G00", "G01", "G02", "G03", "G04", "G10", "G11", "G12", "G36",
                                     "G37", "G54", "G70", "G71", "G72", "G74", "G75", "G90", "G91"};
const char* const kGerberMCodes[] = {"M00*", "M01*", "M02*"};
const char* const kExtendedGerberParameters[] = {"FSA",   "FSLA",   "FSAX", "%MOIN*%", "%MOMM*%",  "%AM",     "%LN",
                                                 "%LPD",  "%LPD*%", "%LPC", "%LPC*%",  "%IN",      "%IPPOS*%", "%IPNEG*%"};
const char* const kDrillHeaderWords[] = {"DETECT,ON", "DETECT,OFF", "FMAT", "METRIC", "METRIC,LZ",
                                         "METRIC,TZ", "INCH",       "INCH,LZ", "INCH,TZ", "M95"};
const char* const kDrillCodes[] = {"G00X", "G00", "G05", "G01", "G02", "G41", "G42", "G85", "G90",
                                   "G91",  "M15", "M16", "M17", "M71", "M72", "T00", "T01", "M30"};
const char* const kIpc356Header[] = {"P  JOB", "P  UNITS CUST", "P  NUM", "P  REV", "P  VER", "P  IMAGE PRIMARY",
                                     "C  Project Name :", "C  Board Name :", "C  Date :"};
const char* const kLayerPairsExport[] = {"Layer Pairs Export File for PCB:", "LayersSetName=", "|DrillFile=",
                                         "|LayerPairs=", "Top_Bot_Thru_Holes"};
const char* const kDesignRulesExport[] = {"DRC Rules Export File for PCB: ", "RuleKind=", "RuleName=", "Scope=",
                                          "Minimum="};
const char* const kGerberGenerationReport[] = {"FileName = ", "Generating :", "File :", "Used DCodes :",
                                               "Adding Layer"};
const char* const kGerberExtensionReport[] = {"Gerber File Extension Report For:", "Layer Extension",
                                              "Layer Description"};
const char* const kNcDrillReport[] = {"NCDrill File Report For", "Layer Pair :", "Total Processing Time (hh:mm:ss) :"};
const char* const kOdbReport[] = {"ODB++ directory structure", "Generated File :", "FileName = "};
const char* const kNcDrill[] = {"M48", ";Layer_Color=", ";FILE_FORMAT="};
const char* const kExtendedGerber[] = {"FS", "%ADD"};

const char* const kFeaturesSymbols[] = {"#Feature symbol names", "#Feature attribute names", "#Layer_Color="};
const char* const kAttrListOutput[] = {".out_mirror =", ".lpol_done =", ".comment =", ".eda_layers =",
                                       ".out_polarity ="};
const char* const kAttrListDrill[] = {".out_drill_full =", ".out_drill_optional =", ".comment ="};
const char* const kAttrListCustomer[] = {".customer =", ".comment =", ".primary_side ="};
const char* const kMatrix[] = {"STEP {", "LAYER {", "}", "ROW=", "CONTEXT=", "TYPE=", "NAME=", "POLARITY=POSITIVE"};
const char* const kProfile[] = {"#Layer features", "S P 0"};
const char* const kProfileEnd[] = {"SE", "OS"};
const char* const kDataHeader[] = {"HDR ", "LYR "};
const char* const kDataPackages[] = {"PKG", "PIN"};
const char* const kDataNets[] = {"NET", "SNT", "TOP"};
const char* const kComponents[] = {".comp_mount_type", ".comp_height"};
const char* const kStepHeader[] = {"X_DATUM=", "Y_DATUM=", "TOP_ACTIVE=", "BOTTOM_ACTIVE=", "ONLINE_DRC_NAME=",
                                   "ONLINE_DRC_MODE="};
const char* const kTools[] = {"THICKNESS=", "USER_PARAMS=", "TOOLS {", "NUM=", "TYPE=", "FINISH_SIZE="};

// Lets one spelling of a folder test serve both separators: a/layers/b is compared as a\layers\b.
// The text is taken by value, so the stored path keeps its own form.
std::string WithBackslashes(std::string text) {
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

}  // namespace

std::string TFileFormatChecker::ReadFileHeader(std::size_t count) const {
  std::string bytes;
  ReadFileStart(FFileName, count, bytes);
  return bytes;
}

// FName holds the bare name that IsOdbFile compares exactly, while the full path remains in use
// for the folder tests and the size.
TCAMFileFormatChecker::TCAMFileFormatChecker(const std::string& aFile)
    : TFileFormatChecker(aFile), FName(ExtractFileNameFromPath(aFile)) {}

bool TCAMFileFormatChecker::Holds(const char* marker) const { return FFileHeader.find(marker) != std::string::npos; }

// Order and position in the header do not matter, and markers may overlap. The length N is deduced
// from the array, so a list can grow without a count to maintain.
template <std::size_t N>
bool TCAMFileFormatChecker::HoldsAll(const char* const (&markers)[N]) const {
  for (const char* marker : markers)
    if (!Holds(marker)) return false;
  return true;
}

template <std::size_t N>
bool TCAMFileFormatChecker::HoldsAny(const char* const (&markers)[N]) const {
  for (const char* marker : markers)
    if (Holds(marker)) return true;
  return false;
}

bool TCAMFileFormatChecker::PathContains(const std::string& folders) const {
  return WithBackslashes(FFileName).find(folders) != std::string::npos;
}

// Asks for the file's size instead of testing FFileHeader, so a header left empty by a failed read
// is not by itself taken for an empty file.
bool TCAMFileFormatChecker::IsEmptyFile() const { return VFS_FileSizeByName(FFileName) == 0; }

// The name selects one rule and the content must confirm it. A known name with the wrong content
// is answered at once and does not try the other rules.
bool TCAMFileFormatChecker::IsOdbFile() const {
  // An empty features file still counts, as does an empty netlist below; the other names need
  // their markers.
  if (FName == "features")
    return HoldsAll(kFeaturesSymbols) || IsEmptyFile() || (PathContains("\\symbols\\") && Holds("#Layer features"));
  if (FName == "attrlist") return HoldsAll(kAttrListOutput) || HoldsAll(kAttrListDrill) || HoldsAll(kAttrListCustomer);
  if (FName == "matrix") return HoldsAll(kMatrix);
  if (FName == "profile") return HoldsAll(kProfile) && HoldsAny(kProfileEnd);
  // Both header markers and a # are required, plus one complete group: either the two package
  // words or the three net words.
  if (FName == "data")
    return HoldsAll(kDataHeader) && (HoldsAll(kDataPackages) || HoldsAll(kDataNets)) && Holds("#");
  if (FName == "components")
    return (PathContains("\\layers\\comp_+_top\\") || PathContains("\\layers\\comp_+_bot\\")) && HoldsAll(kComponents);
  if (FName == "stephdr") return HoldsAll(kStepHeader);
  if (FName == "netlist") return Holds("H optimize n staggered n") || IsEmptyFile();
  if (FName == "tools") return HoldsAll(kTools);
  return false;
}

bool TCAMFileFormatChecker::IsOdbReport() const {
  // Looks for a run of at least 61 asterisks: 60 in a row fail, a longer run passes.
  return HoldsAll(kOdbReport) && FFileHeader.find(std::string(61, '*')) != std::string::npos;
}

bool TCAMFileFormatChecker::IsCamReport() const {
  // The drill report is the only one that also needs its extension; the others are known by
  // content alone.
  const bool ncDrillReport = ExtractFileExtFromPath(FFileName).find(".DRR") != std::string::npos &&
                             HoldsAll(kNcDrillReport);
  return HoldsAll(kLayerPairsExport) || HoldsAll(kDesignRulesExport) || HoldsAll(kGerberGenerationReport) ||
         HoldsAll(kGerberExtensionReport) || ncDrillReport;
}

bool TCAMFileFormatChecker::IsGerber() const {
  // One word from each group is enough: a header with D02*, G01 and M02* passes, and the same
  // header without an M code fails.
  return HoldsAny(kGerberDrawCodes) && HoldsAny(kGerberGCodes) && HoldsAny(kGerberMCodes);
}

bool TCAMFileFormatChecker::IsCamData() const {
  const bool extendedGerber = IsGerber() && HoldsAll(kExtendedGerber) && HoldsAny(kExtendedGerberParameters);
  // All three kNcDrill markers must be there, while a single header word and a single code
  // suffice.
  const bool ncDrill = HoldsAll(kNcDrill) && HoldsAny(kDrillHeaderWords) && HoldsAny(kDrillCodes);
  return extendedGerber || IsGerber() || ncDrill || HoldsAll(kIpc356Header);
}

// Writes aDocSubKind only when the answer is true; otherwise the caller's value stays.
bool TCAMFileFormatChecker::CheckFileFormat(std::string& aDocSubKind) {
  if (IsCompoundFile(FFileName) || !IsTextDocumentFile(FFileName)) return false;
  FFileHeader = HeaderBytesToText(ReadFileHeader(kHeaderSize));
  // This has to come before the test for an empty header: an empty file named features or netlist
  // is valid ODB text and would otherwise be turned away.
  if (IsOdbFile() || IsOdbReport()) {
    aDocSubKind = kSubKindOdbText;
    return true;
  }
  if (FFileHeader.empty()) return false;
  // Reports are tested before data, so a text that holds the markers of both is classed as a
  // report.
  if (IsCamReport()) {
    aDocSubKind = kSubKindCamText;
    return true;
  }
  if (IsCamData()) {
    aDocSubKind = kSubKindCamFabrimo;
    return true;
  }
  return false;
}
