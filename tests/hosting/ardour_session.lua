-- Run by ardour_vst3.sh through ardour7-lua: every parameter of the VST3 plug-in set through
-- the host's own parameter interface to a position drawn from ORVANE_SEED (a choice lands
-- between its steps), the session saved, closed and reopened. Each parameter must read back
-- exactly what the host read before the save, and the value the host wrote for it into the
-- session (its Port entry) must be that value too. With ORVANE_IMPERIAL=1 "Imperial Distances"
-- is switched on first, so that every distance shows (and rounds) in its imperial unit. With
-- ORVANE_INTERPLAY=1 the initial groove width is 95.565 um (96 um, or 3.76 mil) and the width
-- limit and the fixed pitch are written beyond the ranges it leaves them, each in the host's own
-- order of the parameters: the plug-in moves them, and the host must hear the final values.
local work = assert (os.getenv ("ORVANE_WORK"))
local imperial = os.getenv ("ORVANE_IMPERIAL") == "1"
local interplay = os.getenv ("ORVANE_INTERPLAY") == "1"
local seed = tonumber (os.getenv ("ORVANE_SEED") or "1")
local session_name = "exactness-" .. seed
local name = "ZEM Orvane"
local interplay_positions = {
  ["Initial Groove Width"] = (95.565 - 45.0) / 55.0,
  ["Width Limit"] = 0.0,
  ["Fixed Pitch"] = 1.0,
}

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

-- The host keeps single-precision values and writes them as decimal text.
local function as_float (x)
  return x and string.unpack ("f", string.pack ("f", x)) or nil
end

-- The values of the plug-in's Port entries in the saved session file, in the host's order.
local function saved_port_values ()
  local file = assert (io.open (work .. "/" .. session_name .. "/" .. session_name .. ".ardour", "r"))
  local text = file:read ("*a")
  file:close ()
  local values, n = {}, 0
  for value in text:gmatch ("<Port id=\"%d+\" value=\"([^\"]+)\"") do
    values[n] = as_float (tonumber (value))
    n = n + 1
  end
  return values, n
end

local _, count = read_all (processor)
local labels = {}
for which = 0, count - 1 do labels[which] = label_of (processor, which) end

local switch = -1
for which = 0, count - 1 do
  if labels[which] == "Imperial Distances" then switch = which end
end
assert (switch >= 0, "no parameter Imperial Distances")
assert (ARDOUR.LuaAPI.set_processor_param (processor, switch, imperial and 1 or 0),
        "the host could not set Imperial Distances")
ARDOUR.LuaAPI.usleep (500000)

math.randomseed (seed)
local set = 0
for which = 0, count - 1 do
  local position = math.random ()
  if interplay and interplay_positions[labels[which]] then position = interplay_positions[labels[which]] end
  if which ~= switch and ARDOUR.LuaAPI.set_processor_param (processor, which, position) then
    set = set + 1
  end
end
-- The plug-in moves a choice set between its steps to its nearest one, and a value beyond its
-- range into it, and tells the host so.
ARDOUR.LuaAPI.usleep (2000000)
local before = read_all (processor)
print (string.format ("ardour: session %d: %d of %d parameters set at seeded positions%s%s", seed, set, count,
                      imperial and ", Imperial Distances on" or "", interplay and ", groove width interplay" or ""))

Session:save_state ("", false, false, false, false, false)
local ports, port_count = saved_port_values ()
close_session ()

assert (load_session (work .. "/" .. session_name, session_name), "the saved session did not open")
local reopened = Session:route_by_name ("T"):nth_plugin (0)
assert (not reopened:isnil (), "the reopened session has no plug-in on its track")
ARDOUR.LuaAPI.usleep (1000000)
local after = read_all (reopened)

local same, saved_same = 0, 0
for which = 0, count - 1 do
  if after[which] == before[which] then
    same = same + 1
  else
    print (string.format ("FAIL: %d (%s) read %.9g before the save and %s after the reopen", which,
                          labels[which], before[which], tostring (after[which])))
  end
  if ports[which] ~= nil and ports[which] == as_float (after[which]) then
    saved_same = saved_same + 1
  else
    print (string.format ("FAIL: %d (%s) saved as %s, the plug-in holds %s", which, labels[which],
                          tostring (ports[which]), tostring (after[which])))
  end
end
close_session ()
print (string.format ("ardour: session %d: host view before the save = after the reopen: %d of %d; saved Port values = plug-in state: %d of %d (%d Port entries)",
                      seed, same, count, saved_same, count, port_count))
if same ~= count or saved_same ~= count or port_count ~= count then
  os.exit (1)
end
print (string.format ("ardour VST3 session %d%s%s: all %d parameters read back exactly", seed,
                      imperial and " (Imperial Distances)" or "", interplay and " (groove width interplay)" or "", count))
