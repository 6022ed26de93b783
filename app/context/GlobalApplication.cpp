/*
 * Holds the process-wide application pointers in two atomics, written one after the other, so a
 * concurrent reader may briefly see only one of them changed.
 */
#include "app/context/GlobalApplication.h"

#include <atomic>

namespace marqo {
namespace {

std::atomic<Application*> theApplication{nullptr};
std::atomic<ApplicationBase*> theApplicationBase{nullptr};

}  // namespace

void setGlobalApplication(Application* application, ApplicationBase* base) {
    theApplication = application;
    theApplicationBase = base;
}

Application* globalApplication() {
    return theApplication;
}

ApplicationBase* globalApplicationBase() {
    return theApplicationBase;
}

}  // namespace marqo
