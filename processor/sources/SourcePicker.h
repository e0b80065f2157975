#pragma once

#include "processor/sources/SampleLibrary.h"
#include "processor/sources/SampleStore.h"
#include "processor/state/BaseProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace lumora
{

// Source ids: "none", "builtin:" and a number, or the full path of an audio file.
juce::String makeBuiltinId (int n);
bool isNoneSource (const juce::String& id);
// The number after the first ':' (0 when absent or not a number), clamped to 0..7.
int builtinIndexFromId (const juce::String& id);

/*  Decides what the instrument plays: a built-in source, an audio file, or nothing. The only
    writer of its sample store; files are decoded, and built-in sources synthesised the first
    time (the constructor's fallback excepted), on the loader thread and handed back here.

    Threads: the message thread for everything, with three exceptions: getCurrentId() may be
    read on any thread (host state saves); read() and setInternal() may be called on any thread
    and then post themselves to the message thread. The audio thread only touches the store.
*/
class SourcePicker
{
public:
    explicit SourcePicker (BaseProcessor& processor);
    ~SourcePicker();

    // Undoable: runs setInternal when id is new, or when the current source is missing.
    void choose (const juce::String& id);
    // direction +1 or -1 through listSourceIds(), wrapping; rescans when the last timed scan is
    // over 3 s old.
    void step (int direction);
    juce::StringArray listSourceIds() const;
    void clear();
    void rescan();
    void browse();
    // Applies the source a loaded state names (key in extra), the fallback when it names none.
    void read (const juce::ValueTree& extra, const juce::Identifier& key);
    void setInternal (const juce::String& id);
    void showMenu (juce::Component& target, std::function<void()> onLoadFile);

    // The source menu's contents and its result handling, for a given copy of the library.
    juce::PopupMenu buildMenu (const std::vector<juce::String>& files) const;
    void handleMenuResult (int result, const std::vector<juce::String>& files,
                           const std::function<void()>& onLoadFile);

    static constexpr int kMenuLoadFile = 5001;
    static constexpr int kMenuOpenFolder = 5002;
    static constexpr int kMenuRescan = 5003;
    static constexpr int kMenuEmpty = 5004;
    static constexpr int kMenuFirstFile = 1000;
    static constexpr juce::uint32 kRescanIntervalMs = 3000;

    juce::String getCurrentId() const;
    // What a state saved now names: the id posted from another thread and not yet applied, else
    // the current one. Any thread.
    juce::String getIdToSave() const;
    bool isMissing() const noexcept { return missing.load(); }
    bool isLoading() const noexcept { return loading.load(); }
    int getFallbackBuiltin() const noexcept { return fallbackBuiltin; }
    int getGeneration() const noexcept { return generation; }
    std::weak_ptr<bool> getAliveFlag() const { return alive; }
    SampleStore& getStore() noexcept { return store; }
    const SampleLibrary& getLibrary() const noexcept { return library; }

private:
    void apply (const juce::String& id);
    // Posts apply (id) from another thread; the id counts as pending until it runs.
    void postApply (const juce::String& id);
    void finishLoad (std::shared_ptr<SampleData> result, int jobGeneration);
    void publishFallback();
    // Marks the source loading and publishes what make returns on the loader thread once it is
    // back on the message thread, unless a newer request came first; empty means missing.
    void loadOnLoaderThread (std::function<std::shared_ptr<SampleData>()> make);
    // Runs call on the message thread later, unless the picker is gone by then.
    void post (std::function<void (SourcePicker&)> call);

    BaseProcessor* processor;
    const int fallbackBuiltin = 0;
    SampleStore store;
    SampleLibrary library;
    juce::String currentId;
    juce::String pendingId;      // posted from another thread, not yet applied
    juce::uint32 pendingTicket = 0; // 0: nothing pending
    juce::uint32 postCount = 0;
    std::atomic<bool> missing { false };
    std::atomic<bool> loading { false };
    int generation = 0;
    juce::uint32 lastScanMs = 0;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    // Guards currentId and pendingId: host threads post and read them for state saves.
    mutable juce::CriticalSection idLock;

    JUCE_DECLARE_NON_COPYABLE (SourcePicker)
};

} // namespace lumora
