#pragma once

namespace podium::testing {

// Puts every process-wide holder of the app back to its state at start, then the engine's: the
// server client's requests, the link's servers and announcer, the screens' and the player's hooks,
// the toolkit's registries and dialog, the stores, accounts, cache and content key, the foundation's
// settings, log, dispatcher and event channels. Call it with no Engine alive, in SetUp before the fixture
// builds anything and in TearDown after it has taken everything down; per-test hooks are set after it.
void ResetAppStatics();

// Resets when made and again when gone. As the first member of a fixture that holds its HeadlessApp
// as a member, the first reset comes before the app is built and the second after it is taken down.
struct AppStaticsReset {
    AppStaticsReset() { ResetAppStatics(); }
    ~AppStaticsReset() { ResetAppStatics(); }
    AppStaticsReset(const AppStaticsReset&) = delete;
    AppStaticsReset& operator=(const AppStaticsReset&) = delete;
};

} // namespace podium::testing
