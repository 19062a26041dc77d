-- Run by ardour_vst3.sh through ardour7-lua: every parameter of the VST3 plug-in set through
-- the host's own parameter interface to a position between the display steps (a choice between
-- its steps), the session saved, closed and reopened: each parameter must read back exactly
-- what it read before the save. With ORVANE_IMPERIAL=1 "Imperial Distances" is switched on
-- first, so that every distance shows (and rounds) in its imperial unit.
local work = assert (os.getenv ("ORVANE_WORK"))
local imperial = os.getenv ("ORVANE_IMPERIAL") == "1"
local session_name = imperial and "exactness-imperial" or "exactness"
local name = "ZEM Orvane"
local positions = { 0.3, 0.123457, 0.61803 }

assert (AudioEngine:set_backend ("JACK", "", ""), "JACK backend not available")
local session = create_session (work .. "/" .. session_name, session_name, 48000)
assert (session, "create_session failed")

local track = Session:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front ()
local processor = ARDOUR.LuaAPI.new_plugin (Session, name, ARDOUR.PluginType.VST3, "")
assert (not processor:isnil (), "Ardour could not instantiate " .. name)
assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "the plug-in was not inserted")

-- What the host reads of every parameter it offers, by the host's parameter number.
local function read_all (proc)
  local values = {}
  local which = 0
  while true do
    local value, ok = ARDOUR.LuaAPI.get_processor_param (proc, which, true)
    if not ok[3] then break end
    values[which] = value
    which = which + 1
  end
  return values, which
end

-- The plug-in's own name of a parameter, for the report; the number where Ardour gives none.
local function label_of (proc, which)
  local ok, label = pcall (function ()
    local plug = proc:to_insert ():plugin (0)
    return plug:parameter_label (plug:nth_parameter (which, false))
  end)
  return ok and label and tostring (label) or ("parameter " .. which)
end

local _, count = read_all (processor)
local switch = -1
if imperial then
  for which = 0, count - 1 do
    if label_of (processor, which) == "Imperial Distances" then switch = which end
  end
  assert (switch >= 0, "no parameter Imperial Distances")
  assert (ARDOUR.LuaAPI.set_processor_param (processor, switch, 1), "the host could not set Imperial Distances")
  ARDOUR.LuaAPI.usleep (500000)
end
local set = 0
for which = 0, count - 1 do
  if which ~= switch and ARDOUR.LuaAPI.set_processor_param (processor, which, positions[which % #positions + 1]) then
    set = set + 1
  end
end
-- The plug-in moves a choice set between its steps to its nearest one and tells the host so.
ARDOUR.LuaAPI.usleep (2000000)
local before = read_all (processor)
print (string.format ("ardour: %d of %d parameters set off the grid%s", set, count,
                      imperial and " with Imperial Distances on" or ""))

Session:save_state ("", false, false, false, false, false)
close_session ()

assert (load_session (work .. "/" .. session_name, session_name), "the saved session did not open")
local reopened = Session:route_by_name ("T"):nth_plugin (0)
assert (not reopened:isnil (), "the reopened session has no plug-in on its track")
ARDOUR.LuaAPI.usleep (1000000)
local after = read_all (reopened)

local differing = 0
for which = 0, count - 1 do
  if after[which] ~= before[which] then
    differing = differing + 1
    print (string.format ("FAIL: %d (%s) read %.9g before the save and %s after the reopen", which,
                          label_of (reopened, which), before[which], tostring (after[which])))
  end
end
close_session ()
if differing > 0 then
  print (string.format ("FAIL: %d of %d parameters differ after the reopen", differing, count))
  os.exit (1)
end
print (string.format ("ardour VST3 session%s: all %d parameters read back exactly",
                      imperial and " (Imperial Distances)" or "", count))
