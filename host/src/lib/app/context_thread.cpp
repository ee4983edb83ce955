/*
 * Runs the context builder on a pthread, because std::thread offers no way to choose the stack
 * size. The caller's ThreadWork carries the input in and the context out.
 */
#include "lib/app/context_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace nuvik::app {
namespace {

struct ThreadWork {
  const ContextBuilder* build_context;
  assets::EmbeddedAssets assets;
  std::optional<AppContext> context;
};

void* thread_entry(void* argument) {
  auto* work = static_cast<ThreadWork*>(argument);
  // Linux accepts at most 15 characters here; this name has 13.
  pthread_setname_np(pthread_self(), CONTEXT_THREAD_NAME);
  work->context = context_thread_body(*work->build_context, work->assets);
  return nullptr;
}

}  // namespace

// Catching here matters because an exception leaving a thread's entry function would terminate the
// process.
std::optional<AppContext> context_thread_body(const ContextBuilder& build_context, assets::EmbeddedAssets assets) {
  try {
    return build_context(assets);
  } catch (...) {
    return std::nullopt;
  }
}

ContextThreadResult build_context_on_thread(const ContextBuilder& build_context, assets::EmbeddedAssets assets) {
  ThreadWork work{&build_context, assets, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int status = pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK);
  pthread_t thread{};
  if (status == 0) status = pthread_create(&thread, &attributes, thread_entry, &work);
  pthread_attr_destroy(&attributes);
  if (status != 0) return ContextThreadResult{std::nullopt, std::strerror(status)};
  // work lives on this stack frame and the thread writes to it, so the join must come before
  // context is read.
  pthread_join(thread, nullptr);
  return ContextThreadResult{std::move(work.context), {}};
}

}  // namespace nuvik::app
