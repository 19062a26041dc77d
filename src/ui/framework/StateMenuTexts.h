#pragma once

/** The texts of the state commands that both the preset combo box's state menu and the
    editor's context menu offer, naming the keys of this platform. */
namespace statemenutexts
{
constexpr const char* copyState = "Copy State (Ctrl+C)";
constexpr const char* pasteState = "Paste State (Ctrl+V)";
constexpr const char* shareState = "Share State...";
} // namespace statemenutexts
