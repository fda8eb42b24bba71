/*
 * Keeps process-wide engine settings, each in a function-local static: an engine factory, a
 * monitor factory and the store folder. CreateServiceEngine uses the installed engine factory when
 * one is set and otherwise makes a LocalServiceEngine; CreateEngineMonitor returns null until a
 * monitor factory is set.
 */
#include "components/engine/LocalServiceEngine.h"
#include "components/engine/ServiceEngine.h"
#include "components/engine/StoreFs.h"
#include "platform/AppPaths.h"

namespace {
ServiceEngineFactory& engineFactory() {
    static ServiceEngineFactory f = nullptr;
    return f;
}
EngineMonitorFactory& monitorFactory() {
    static EngineMonitorFactory f = nullptr;
    return f;
}
QString& storeFolder() {
    static QString folder;
    return folder;
}
}  // namespace

std::unique_ptr<IServiceEngine> CreateServiceEngine() {
    // A null factory, the initial state and what SetServiceEngineFactory(nullptr) restores, falls
    // back to the local-store engine.
    if (engineFactory()) return engineFactory()();
    return std::make_unique<LocalServiceEngine>();
}

void SetServiceEngineFactory(ServiceEngineFactory factory) {
    engineFactory() = factory;
}

void SetEngineMonitorFactory(EngineMonitorFactory factory) {
    monitorFactory() = factory;
}

std::unique_ptr<IEngineMonitor> CreateEngineMonitor() {
    if (monitorFactory()) return monitorFactory()();
    return nullptr;
}

void SetEngineStoreFolder(const QString& folder) {
    storeFolder() = folder;
}

QString EngineStoreFolder() {
    // An empty setting counts as unset, so SetEngineStoreFolder("") brings back the default below
    // the program folder.
    if (!storeFolder().isEmpty()) return storeFolder();
    return platform::ProgramFolder() + QStringLiteral("/OrvaneStore");
}

bool IsInsideEngineStore(const QString& folder) {
    // Reaching the folder is enough: one that its owner may enter but not read is checked too.
    const storefs::Fd dest = storefs::ReachFolder(folder);
    return dest.ok() &&
           storefs::IsInsideStore(dest.get(), storefs::StoreFolderRoots(EngineStoreFolder()));
}
