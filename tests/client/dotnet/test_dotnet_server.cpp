// .NET servers named in installation files: telling their assemblies from libraries, and starting
// the test plug-in's assembly as a server on the real runtime (in a process of its own: the runtime
// starts once per process).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/DispAdapterRegistration.h"
#include "catalog/DotNetServers.h"
#include "platform/dotnet/AssemblyFiles.h"
#include "tests/client/RoutingTestSupport.h"

namespace {

// Checks that a server can be backed by a .NET assembly instead of a native library. One test
// judges files by their header alone; the others put an assembly or a plain file into the System
// folder with an installation file beside it, install the server from that and then start it.
// Installing has to come first, because starting works on the installed servers, and a failed
// start leaves its reason in the start-up log.
const std::string kPluginAssembly = ZEB_DOTNET_PLUGIN_ASSEMBLY;
const std::string kBridgeAssembly = ZEB_DOTNET_BRIDGE_FILE;

class DotNetServerStart : public TRoutingTest {
 protected:
  DotNetServerStart() { RegisterLateBoundAdapters(); }

  // The assembly installed as the server's library, with the bridge in the System folder.
  TServerRecord* InstallAssemblyServer(const std::string& name, const std::string& assembly) {
    // The installation file names the library after the server, so the assembly is copied under
    // that name whatever its own is: the plug-in becomes CSharpServer.dll.
    std::filesystem::copy_file(assembly, SystemFolder() + name + ".dll",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(kBridgeAssembly, SystemFolder() + "ZebDotNetBridge.dll",
                               std::filesystem::copy_options::overwrite_existing);
    WriteSystemFile(name + ".INS", "NewInsFile 1.0\nServer\n  EditorName = '" + name + "'\n  EditorExePath = '" +
                                       name + ".dll'\n  EditorDescription = '" + name + " server'\nEnd\n");
    TServerRecord* record = ClientRegistry().InstallServer(name);
    EXPECT_NE(record, nullptr) << name;
    return record;
  }
};

TEST_F(DotNetServerStart, OnlyImagesWithACliHeaderCountAsAssemblies) {
  const std::string folder = SystemFolder();
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder + name, std::ios::binary) << bytes;
    return folder + name;
  };
  // The smallest file that passes both signature checks: 128 zero bytes with "MZ" at 0, the offset
  // 64 at 0x3C and "PE" with two zero bytes at 64. What follows stays zero, so it names no CLI
  // header and must not count as an assembly.
  std::string stub(128, '\0');
  stub[0] = 'M', stub[1] = 'Z', stub[0x3C] = 64;
  // The explicit length 4 keeps the two zero bytes, which a string built from the literal alone
  // would lose.
  stub.replace(64, 4, std::string("PE\0\0", 4));
  const struct {
    std::string File;
    bool Assembly;
  } cases[] = {
      {kPluginAssembly, true},
      {kBridgeAssembly, true},
      {ZEB_PROGRAM_FILE, false},
      {write("text.dll", "not an image at all"), false},
      {write("short.dll", "MZ"), false},
      {write("stub.dll", stub), false},
      {folder + "absent.dll", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasCliHeader(c.File), c.Assembly) << c.File;
  EXPECT_EQ(DotNetServerAssemblyFile("C:\\servers\\A.dll"), "C:/servers/A.dll");
}

TEST_F(DotNetServerStart, AnAssemblyNamedAsServerStartsAndAnswersRoutedCommands) {
  InstallAssemblyServer("CSharpServer", kPluginAssembly);
  ASSERT_TRUE(Start("CSharpServer")) << ::testing::PrintToString(StartupLogMessages());
  ASSERT_NE(Running("CSharpServer"), nullptr);
  EXPECT_EQ(Send("CSharpServer:Answer", "A=1"), "Server=CSharpServer|Received=A=1");
}

TEST_F(DotNetServerStart, AFileThatIsNeitherLibraryNorAssemblyIsNoServerFile) {
  std::ofstream(SystemFolder() + "Plain.dll") << "no image";
  WriteSystemFile("Plain.INS", "NewInsFile 1.0\nServer EditorName = 'Plain' EditorExePath = 'Plain.dll' End\n");
  // Without a record the server is unknown, and starting it reports "not running" while the call
  // itself still returns S_OK, as Start expects.
  EXPECT_EQ(ClientRegistry().InstallServer("Plain"), nullptr);
  EXPECT_FALSE(Start("Plain"));
  // An assembly without the plug-in's factory type says why.
  InstallAssemblyServer("NoFactory", kBridgeAssembly);
  EXPECT_FALSE(Start("NoFactory"));
  const std::vector<std::string>& log = StartupLogMessages();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    // Only the beginning of the line is compared, since the rest may vary with the runtime.
    return line.rfind("Cannot create the .NET server NoFactory: Unable to create .Net object CSharpPlugin.PluginFactory", 0) == 0;
  }));
}

}  // namespace
