// The CAM checker: ODB++ files and reports, CAM reports and CAM data recognised by name and header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestFolders.h"
#include "tests/vfs/VfsTestSupport.h"
#include "vfs/kinds/CAMFileFormatChecker.h"

namespace {

// Writes small files into a scratch folder or onto a mapped drive, runs the checker on each path
// and compares the sub-kind it answers with the expected one. Check turns the checker's yes or no
// and its text into one string, so a refusal can stand in a table beside the accepted kinds. The
// tests cover names and headers, the limits on the content that counts, and items reached through
// the virtual file system.
class CamChecker : public TVFSTest {
 protected:
  // The sub-kind the checker gives the file, or "-" when it does not recognise it.
  static std::string Check(const std::string& path) {
    TCAMFileFormatChecker checker(path);
    std::string subKind = "-";
    // The return value decides, so text left in subKind by a refusal cannot pass for an answer. An
    // acceptance that set nothing would show as "-" too.
    return checker.CheckFileFormat(subKind) ? subKind : "-";
  }
};

// Content owns its bytes because some rows are joined at run time; Name and SubKind only point at
// literals.
struct TCamCase {
  const char* Name;  // relative to the scratch folder
  std::string Content;
  const char* SubKind;
};

// The length is the boundary: the row with 61 stars is accepted, the one with 60 is not.
const std::string kStars(61, '*');

TEST_F(CamChecker, RecognisesByNameAndHeader) {
  // Most refused rows are an accepted row with one thing changed, such as "LayersSetName=" dropped
  // in pairs2.txt. The table needs a disk that tells case apart, since board.DRR and board.drr, or
  // netlist and Netlist, are separate files. In both.gbr the ODB++ header wins over the Gerber
  // codes that follow it. The byte strings are given with their length, 13 for twelve characters
  // and a control byte.
  const std::vector<TCamCase> cases = {
      // Gerber and the other CAM data
      {"top.gbr", "G04 Layer: Top*\nD01*\nM02*\n", "CAM_FABRIMO"},
      {"nom.gbr", "G04 a\nD01*\n", "-"},  // no M code
      {"ext.gbr", "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.01*%\nG01*\nD02*\nM02*\n", "CAM_FABRIMO"},
      {"drill.txt", "M48\n;Layer_Color=1\n;FILE_FORMAT=2:4\nINCH,LZ\nT01C0.03\nM30\n", "CAM_FABRIMO"},
      {"drill2.txt", "M48\n;Layer_Color=1\nINCH\nT01\n", "-"},  // no ;FILE_FORMAT=
      {"net.ipc",
       "P  JOB x\nP  UNITS CUST\nP  NUM 1\nP  REV A\nP  VER 1\nP  IMAGE PRIMARY\nC  Project Name : p\n"
       "C  Board Name : b\nC  Date : d\n",
       "CAM_FABRIMO"},
      // Reports
      {"pairs.txt",
       "Layer Pairs Export File for PCB: b\nLayersSetName=Top_Bot_Thru_Holes|DrillFile=d|LayerPairs=x\n",
       "CAM_TEXT"},
      {"pairs2.txt", "Layer Pairs Export File for PCB: b\nTop_Bot_Thru_Holes|DrillFile=d|LayerPairs=x\n", "-"},
      {"rules.txt", "DRC Rules Export File for PCB: b\nRuleKind=a\nRuleName=b\nScope=c\nMinimum=1\n", "CAM_TEXT"},
      {"gen.rep", "FileName = a\nGenerating : x\nFile : y\nUsed DCodes : 3\nAdding Layer z\n", "CAM_TEXT"},
      {"ext.rep", "Gerber File Extension Report For: b\nLayer Extension Layer Description\n", "CAM_TEXT"},
      {"board.DRR", "NCDrill File Report For: b\nLayer Pair : 1\nTotal Processing Time (hh:mm:ss) : 0\n",
       "CAM_TEXT"},
      {"board.drr", "NCDrill File Report For: b\nLayer Pair : 1\nTotal Processing Time (hh:mm:ss) : 0\n", "-"},
      // ODB++
      {"odb.rep", "ODB++ directory structure\nGenerated File : a\nFileName = b\n" + kStars + "\n", "ODB_TEXT"},
      {"odb2.rep", "ODB++ directory structure\nGenerated File : a\nFileName = b\n" + std::string(60, '*') + "\n",
       "-"},
      {"both.gbr", "ODB++ directory structure\nGenerated File : a\nFileName = b\n" + kStars + "\nG04*D01*M02*",
       "ODB_TEXT"},
      {"job/netlist", "", "ODB_TEXT"},
      {"job/features.x", "", "ODB_TEXT"},
      {"job/other", "", "-"},
      {"job/netlist.2", "H optimize n staggered n\n", "ODB_TEXT"},
      {"job/Netlist", "H optimize n staggered n\n", "-"},  // names compare exactly
      {"job/matrix/matrix", "STEP {\nROW=1\nNAME=pcb\n}\nLAYER {\nCONTEXT=BOARD\nTYPE=SIGNAL\nPOLARITY=POSITIVE\n}\n",
       "ODB_TEXT"},
      {"job/symbols/r10/features", "#Layer features\nP 0 0 1\n", "ODB_TEXT"},
      {"job/layers/top/features", "#Layer features\nP 0 0 1\n", "-"},
      {"job/layers/comp_+_top/components", ".comp_mount_type\n.comp_height\n", "ODB_TEXT"},
      {"job/layers/comp_+_bot/components.z", ".comp_mount_type\n.comp_height\n", "ODB_TEXT"},
      {"job/layers/comp_top/components", ".comp_mount_type\n.comp_height\n", "-"},
      {"job/misc/attrlist", ".customer = a\n.comment = b\n.primary_side = top\n", "ODB_TEXT"},
      {"job/steps/pcb/profile", "#Layer features\nS P 0\nOS 0 0\nSE\n", "ODB_TEXT"},
      {"job/steps/pcb/stephdr", "X_DATUM=0\nY_DATUM=0\nTOP_ACTIVE=0\nBOTTOM_ACTIVE=0\nONLINE_DRC_NAME=\nONLINE_DRC_MODE=\n",
       "ODB_TEXT"},
      {"job/steps/pcb/eda/data", "HDR x\nLYR top\nNET a\nSNT TOP\n#\n", "ODB_TEXT"},
      {"job/steps/pcb/eda/data.1", "HDR x\nLYR top\nPKG 1\n", "-"},  // PIN and "#" missing
      {"job/tools", "THICKNESS=1\nUSER_PARAMS=\nTOOLS {\nNUM=1\nTYPE=PLATED\nFINISH_SIZE=10\n}\n", "ODB_TEXT"},
      // Content that is not text, and compound files
      {"binary.gbr", std::string("G04*D01*M02*\x01", 13), "-"},
      {"stored.gbr", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "G04*D01*M02*", "-"},
      {"job/cut/netlist", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), "-"},
  };
  // The whole tree is on disk before the first check, so the answers do not depend on the order of
  // the rows.
  for (const TCamCase& c : cases) WriteTestFile(Dir() + c.Name, c.Content);
  for (const TCamCase& c : cases) EXPECT_EQ(c.SubKind, Check(Dir() + c.Name)) << c.Name;
  // A recognised extension is not enough: a file that does not exist is refused like unknown
  // content.
  EXPECT_EQ("-", Check(Dir() + "missing.gbr"));
}

// In late.gbr the Gerber codes start at offset 2048, the first byte beyond the window, so the
// checker sees only spaces.
TEST_F(CamChecker, OnlyTheFirst2048BytesUpToAZeroCount) {
  const std::string gerber = "G04*D01*M02*";
  WriteTestFile(Dir() + "late.gbr", std::string(2048, ' ') + gerber);
  // "M02*" starts at offset 1040 (8 + 1 + 1030 + 1), well inside the 2048 bytes, so the length
  // limit alone does not explain the refusal. The zero is added by count because a literal would
  // end at it.
  WriteTestFile(Dir() + "cut.gbr", "G04*D01*" + std::string(1, '\x1a') + std::string(1030, ' ') +
                                          std::string(1, '\0') + "M02*");
  EXPECT_EQ("-", Check(Dir() + "late.gbr"));
  EXPECT_EQ("-", Check(Dir() + "cut.gbr"));
}

TEST_F(CamChecker, VirtualFilesAreReadThroughTheFileSystem) {
  const std::string drive = Map(Dir() + "storage");
  WriteItem(drive + ":\\plot.gbr", "G04*D01*M02*");
  ASSERT_TRUE(VFS_CreateDir(drive + ":\\job"));
  // An empty item, so only its name can identify it, as with the empty job/netlist on disk.
  WriteItem(drive + ":\\job\\netlist", "");
  EXPECT_EQ("CAM_FABRIMO", Check(drive + ":\\plot.gbr"));
  EXPECT_EQ("ODB_TEXT", Check(drive + ":\\job\\netlist"));
}

}  // namespace
