// The .NET hosting on the real runtime, in a process of its own (the runtime starts once per
// process): starting it, the default and own domains, creating objects from the test assemblies,
// and what fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "api/DotNetSupport.h"
#include "common/RT_DotNet.h"
#include "platform/dotnet/DotNetBridge.h"
#include "platform/SystemInfo.h"

namespace {

// Starts the real .NET runtime inside the test process and checks what callers get from it: hosts,
// application domains, plug-in objects and error texts. The tests share that one runtime, so the
// first must stay first: it checks that nothing has mapped the library yet. The later tests obtain
// a host, take or create a domain and create types in it, or let CreateDotNetPluginObject do the
// whole job. The bridge path and the current folder belong to the process, so the tests that
// change them put them back.
const std::string kFolder = ZEB_DOTNET_TEST_FOLDER;

// Searches the process's own memory map for the library's file name, so asking does not itself
// load the runtime.
bool RuntimeMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libmonosgen-2.0") != std::string::npos;
}

TEST(DotNetRuntimeTest, StartsOnceOnFirstUseAndAnswersTheRunningRuntimeAfterwards) {
  EXPECT_FALSE(RuntimeMapped()) << "the runtime is loaded only on first use";
  ComPtr<ICorRuntimeHost> first, second;
  ASSERT_EQ(GetDotNetHost("v4.0.30319", first.Put()), S_OK);
  ASSERT_TRUE(first);
  EXPECT_TRUE(RuntimeMapped());
  EXPECT_TRUE(DotNetHostStarted());
  // Another version is requested on purpose: the call must still succeed, and the equal names of
  // the default domains show that both hosts answer for the same runtime.
  ASSERT_EQ(GetDotNetHost("v2.0.50727", second.Put()), S_OK);
  ComPtr<IAppDomain> a, b;
  ASSERT_EQ(first->GetDefaultDomain(a.Put()), S_OK);
  ASSERT_EQ(second->GetDefaultDomain(b.Put()), S_OK);
  std::string nameA, nameB;
  a->GetFriendlyName(nameA);
  b->GetFriendlyName(nameB);
  EXPECT_EQ(nameA, nameB);
  EXPECT_EQ(ForceGarbageCollect(), S_OK);
}

TEST(DotNetRuntimeTest, CreatesTheTypeInTheDomainItsConfigurationAsksFor) {
  ComPtr<ICorRuntimeHost> host;
  ASSERT_EQ(GetDotNetHost("v4.0.30319", host.Put()), S_OK);
  // Both assemblies hold a type of the same full name, so only the assembly path tells the two
  // creations apart.
  for (const char* assembly : {"CSharpPlugin.dll", "OwnDomainPlugin.dll"}) {
    ComPtr<IAppDomain> domain;
    ASSERT_EQ(host->GetDefaultDomain(domain.Put()), S_OK);
    ComPtr<IObjectHandle> handle;
    ASSERT_EQ(domain->CreateInstanceFrom(kFolder + assembly, "CSharpPlugin.PluginFactory", handle.Put()), S_OK)
        << RuntimeErrorText(E_FAIL);
  }
  ComPtr<IAppDomain> own;
  const std::string name = "CSharpPlugin.PluginFactory" + std::to_string(GetCurrentThreadId());
  ASSERT_EQ(host->CreateDomain(name, own.Put()), S_OK);
  std::string friendly;
  own->GetFriendlyName(friendly);
  EXPECT_EQ(friendly, name);
}

TEST(DotNetRuntimeTest, FailuresNameTheTypeTheAssemblyAndTheRuntimesText) {
  Variant object;
  // One case for each stage that can fail: the type is not in the assembly, its constructor
  // throws, or the assembly file is absent.
  struct TCase {
    std::string Assembly, Type, RuntimeText;
  } cases[] = {
      {kFolder + "CSharpPlugin.dll", "CSharpPlugin.Missing", "Could not load type"},
      {kFolder + "CSharpPlugin.dll", "CSharpPlugin.Refusing", "refused by the constructor"},
      {kFolder + "Absent.dll", "CSharpPlugin.PluginFactory", "Could not load file or assembly"},
  };
  for (const TCase& c : cases) {
    try {
      CreateDotNetPluginObject(c.Assembly, c.Type, object);
      ADD_FAILURE() << c.Type << ": no error";
    } catch (const EDotCreateInstanceException& error) {
      const std::string text = error.what();
      // The message opens with type and assembly, then a blank line, then the runtime's own text,
      // of which a fragment is sought below.
      const std::string head = "Unable to create .Net object " + c.Type + " from assembly " + c.Assembly + "\r\n\r\n";
      EXPECT_EQ(text.substr(0, head.size()), head);
      EXPECT_NE(text.find(c.RuntimeText), std::string::npos) << text;
    }
  }
}

TEST(DotNetRuntimeTest, ObjectsCrossToTheHostOnlyWithTheInstalledBridge) {
  Variant object;
  CreateDotNetPluginObject(kFolder + "CSharpPlugin.dll", "CSharpPlugin.PluginFactory", object);
  EXPECT_TRUE(object.AsDispatch());
  // Only the installation's bridge counts: a bridge file named by a relative path is not used.
  const std::string installed = DotNetBridgeAssembly();
  ComPtr<ICorRuntimeHost> host;
  ASSERT_EQ(GetDotNetHost("v4.0.30319", host.Put()), S_OK);
  ComPtr<IAppDomain> fresh;
  // Nothing has been unwrapped in this new domain yet, so the success above cannot stand in for
  // finding the bridge.
  ASSERT_EQ(host->CreateDomain("BridgeLess", fresh.Put()), S_OK);
  SetDotNetBridgeAssembly("System/ZebDotNetBridge.dll");
  ComPtr<IObjectHandle> handle;
  // Creating the object needs no bridge; the failure comes only when Unwrap brings it across to
  // the host.
  ASSERT_EQ(fresh->CreateInstanceFrom(kFolder + "OwnDomainPlugin.dll", "CSharpPlugin.PluginFactory", handle.Put()), S_OK);
  Variant unwrapped;
  const HRESULT status = handle->Unwrap(unwrapped);
  EXPECT_TRUE(Failed(status));
  EXPECT_NE(RuntimeErrorText(status).find("bridge assembly System/ZebDotNetBridge.dll is missing"), std::string::npos)
      << RuntimeErrorText(status);
  EXPECT_TRUE(unwrapped.IsEmpty());
  SetDotNetBridgeAssembly(installed);
}

TEST(DotNetRuntimeTest, SupportAssemblyInTheCurrentFolderIsNotLoaded) {
  // A support assembly planted in the current folder would fail the creation (it is no assembly).
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(kFolder);
  { std::ofstream("Korvan.DotNetSupport.dll") << "not an assembly"; }
  Variant object;
  try {
    CreateDotNetPluginObject(kFolder + "CSharpPlugin.dll", "CSharpPlugin.PluginFactory", object);
  } catch (const EDotNotException& error) {
    // An error for another reason is tolerated here; what counts is that the planted file plays no
    // part in it.
    EXPECT_EQ(std::string(error.what()).find("Korvan"), std::string::npos) << error.what();
  }
  // The name is relative, so the file must be removed before the current folder is switched back.
  std::filesystem::remove("Korvan.DotNetSupport.dll");
  std::filesystem::current_path(previous);
}

}  // namespace
