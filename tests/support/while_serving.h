#pragma once
// Runs a call on another thread while this one serves its event loop, for calls that need an
// answer from this thread's windows.
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <future>

template <class F>
auto whileServing(F call)
{
    auto result = std::async(std::launch::async, call);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}
