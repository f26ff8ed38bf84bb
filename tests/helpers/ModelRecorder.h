/*
 * Listens to one model from construction to destruction and turns its callbacks into lines of text
 * that a test can compare in order.
 */
#pragma once

#include "model/StoreModel.h"

namespace mirtest
{
/** Writes down what the model tells, in order. */
struct ModelRecorder : mirapp::StoreModel::Listener
{
    explicit ModelRecorder (mirapp::StoreModel& m)
        : model (m)
    {
        model.addListener (this);
    }
    ~ModelRecorder() override { model.removeListener (this); }

    void productsChanged() override { heard.add ("products"); }
    void productChanged (const juce::String& id) override { heard.add ("product " + id); }
    void catalogueStateChanged() override { heard.add ("catalogue"); }
    void accountChanged() override { heard.add ("account"); }
    // Reads the text during the callback, so the line keeps the status of that moment even if it
    // changes later.
    void statusChanged() override { heard.add ("status " + model.statusText()); }
    void progressChanged() override { heard.add ("progress"); }
    void signInFinished (const juce::String& error, bool) override { heard.add ("signed in " + error); }
    // Only counted, so heard doesn't show when an operation ended.
    void operationEnded (const mirapp::OperationOutcome&) override { ++ended; }

    // Held by reference and used in the destructor, so the model must outlive the recorder.
    mirapp::StoreModel& model;
    juce::StringArray heard;
    int ended = 0; // operations that told their outcome
};
} // namespace mirtest
