#include "components/engine/ServiceEngine.h"

namespace {
ServiceEngineFactory& engineFactory() {
    static ServiceEngineFactory f = nullptr;
    return f;
}
EngineMonitorFactory& monitorFactory() {
    static EngineMonitorFactory f = nullptr;
    return f;
}
}  // namespace

std::unique_ptr<IServiceEngine> CreateServiceEngine() {
    if (engineFactory()) return engineFactory()();
    return nullptr;  // no engine is installed yet
}

void SetServiceEngineFactory(ServiceEngineFactory factory) { engineFactory() = factory; }

void SetEngineMonitorFactory(EngineMonitorFactory factory) { monitorFactory() = factory; }

std::unique_ptr<IEngineMonitor> CreateEngineMonitor() {
    if (monitorFactory()) return monitorFactory()();
    return nullptr;
}
