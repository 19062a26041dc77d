-- Run by ardour_vst3.sh through ardour7-lua: a session on the JACK backend with one stereo track
-- that monitors the looping test tone (left 0.5, right 0.25) through the VST3 plug-in, its
-- "Bypass" parameter switched on by the host; the track's peak meters after the plug-in must
-- show the tone's levels 6 dB down (the input trim of the factory "Default" preset the plug-in
-- opens on), channel for channel. The lathe path itself is checked in jalv; here the host's
-- parameter path and the plug-in's bypass are.
local work = assert (os.getenv ("ORVANE_WORK"))
local name = "ZEM Orvane"

-- Debian's Ardour has no dummy backend: JACK, served by jackd's dummy driver.
assert (AudioEngine:set_backend ("JACK", "", ""), "JACK backend not available")
local session = create_session (work .. "/session", "orvane", 48000)
assert (session, "create_session failed")

local found = false
for info in ARDOUR.LuaAPI.list_plugins ():iter () do
  if info.name == name and info.type == ARDOUR.PluginType.VST3 then
    print ("ardour: found " .. info.name .. " by " .. info.creator .. ", id " .. info.unique_id)
    found = true
  end
end
assert (found, name .. " (VST3) is not in Ardour's plug-in list")

local track = Session:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front ()
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
track:input ():audio (0):connect ("jackplay:out_1")
track:input ():audio (1):connect ("jackplay:out_2")

local processor = ARDOUR.LuaAPI.new_plugin (Session, name, ARDOUR.PluginType.VST3, "")
assert (not processor:isnil (), "Ardour could not instantiate " .. name)
assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "the plug-in was not inserted")
local insert = processor:to_insert ()
local plugin = insert:plugin (0)
print (string.format ("ardour: instantiated %s, %d in / %d out, %d parameters", plugin:name (),
                      insert:input_streams ():n_audio (), insert:output_streams ():n_audio (),
                      plugin:parameter_count ()))

-- The host switches the plug-in's own bypass on (parameter 79): the output is the delayed input.
assert (ARDOUR.LuaAPI.set_processor_param (processor, 79, 1), "the host could not set Bypass")
ARDOUR.LuaAPI.usleep (4000000)
local meter = track:peak_meter ()
local left = meter:meter_level (0, ARDOUR.MeterType.MeterPeak)
local right = meter:meter_level (1, ARDOUR.MeterType.MeterPeak)
local expectedLeft, expectedRight = -6.02 - 6.0, -12.04 - 6.0
print (string.format ("ardour: peak after the plug-in %.2f / %.2f dBFS (expected %.2f / %.2f)", left, right,
                      expectedLeft, expectedRight))
local ok = plugin:name () == name and math.abs (left - expectedLeft) < 0.1 and math.abs (right - expectedRight) < 0.1
close_session ()
if not ok then
  print ("FAIL: the plug-in did not pass the tone 6 dB down")
  os.exit (1)
end
print ("ardour VST3: OK")
