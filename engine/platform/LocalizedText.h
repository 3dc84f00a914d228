#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {

// Shows a localised term in the Text on its object: set when it becomes active and again whenever
// the language or the table changes. Main thread only.
class LocalizedText : public Cloneable<LocalizedText> {
public:
    LocalizedText() = default;
    explicit LocalizedText(std::string term);

    const std::string& term() const { return _term; }
    // Shows the new term at once when active.
    void setTerm(std::string term);

protected:
    void OnCreate() override;
    void OnActivate() override;

private:
    void Apply();

    std::string _term;
};

} // namespace engine
