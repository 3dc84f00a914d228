#include "foundation/SmartEvent.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A subscriber outside the scene; the bus only needs its identity, hook and liveness token.
class BenchHandler : public podium::ISmartEventInstanceHandler {
public:
    explicit BenchHandler(int32_t id)
        : _id(id)
    {
    }
    int32_t instanceID() const override { return _id; }
    podium::DestroyInstanceHook& onDestroyInstance() override { return _hook; }
    void setOnDestroyInstance(podium::DestroyInstanceHook hook) override { _hook = std::move(hook); }
    std::weak_ptr<const void> SubscriberLiveness() const override { return _alive; }

private:
    int32_t _id;
    podium::DestroyInstanceHook _hook;
    std::shared_ptr<int> _alive { std::make_shared<int>(0) };
};

// One Send to state.range(0) listeners in one order group, as almost every channel of the app is.
void SendNoArguments(benchmark::State& state)
{
    podium::SmartEvent<> channel;
    std::vector<std::unique_ptr<BenchHandler>> handlers;
    int64_t calls = 0;
    for (int32_t index = 0; index < state.range(0); ++index) {
        handlers.push_back(std::make_unique<BenchHandler>(index + 1));
        channel.Listen(*handlers.back(), [&calls] { ++calls; });
    }
    for (auto _ : state) {
        channel.Send();
        benchmark::DoNotOptimize(calls);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SendNoArguments)->Arg(1)->Arg(10)->Arg(100);

// The same with a shared record and a text, the arguments the stores' channels carry, spread over
// three order groups.
void SendRecordAndText(benchmark::State& state)
{
    podium::SmartEvent<std::shared_ptr<int>, std::string> channel;
    std::vector<std::unique_ptr<BenchHandler>> handlers;
    int64_t total = 0;
    for (int32_t index = 0; index < state.range(0); ++index) {
        handlers.push_back(std::make_unique<BenchHandler>(index + 1));
        channel.Listen(
            *handlers.back(),
            [&total](const std::shared_ptr<int>& record, const std::string& text) {
                total += *record + static_cast<int64_t>(text.size());
            },
            index % 3);
    }
    const auto record = std::make_shared<int>(1);
    const std::string text(64, 'x');
    for (auto _ : state) {
        channel.Send(record, text);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SendRecordAndText)->Arg(1)->Arg(10)->Arg(100);

} // namespace
