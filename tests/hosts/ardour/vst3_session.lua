-- Run by ardour7-lua: a session on the Dummy backend with Corvale's VST3 on a stereo bus, used
-- as a user would use it. What is checked is in CORVALE_VST3_CHECK:
--   "presets": each of the factory presets named in CORVALE_PRESETS ("|"-separated) is chosen
--              in turn, each after the changes in CORVALE_UNREAD ("index=value|...", plug-in
--              parameter indices) are made and never read back, as a user turns controls in
--              Ardour's generic editor; after each, "preset <name>:" and the nine parameters'
--              values as Ardour holds them, in the plug-in's order, then "latency N".
--   "latency": "latency N" as Ardour reports the plug-in's latency, at first, after switching
--              oversampling on and after switching it off again.
-- Environment: CORVALE_SESSION_DIR (created). Prints "done" at the end.

local function env (name)
	local value = os.getenv (name)
	assert (value and value ~= "", name .. " is not set")
	return value
end

-- Ardour lists DPF's three read-only host parameters (buffer size, sample rate, latency) first.
local first_param = 3
local param_count = 9
local oversampling = 8

AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (env ("CORVALE_SESSION_DIR"), "corvale", 48000)
assert (session, "no session")
local routes = session:new_audio_route (2, 2, nil, 1, "Corvale", ARDOUR.PresentationInfo.Flag.AudioBus,
                                        ARDOUR.PresentationInfo.max_order)
local bus = routes:front ()

local corvale = ARDOUR.LuaAPI.new_plugin (session, "Corvale", ARDOUR.PluginType.VST3, "")
assert (not corvale:isnil (), "Corvale's VST3 is not in Ardour's scanned plug-ins")
bus:add_processor_by_index (corvale, 0, nil, true)
local plugin = corvale:to_insert ():plugin (0)
-- Let the bus run the plug-in before anything is changed, as it would in a session.
ARDOUR.LuaAPI.usleep (200000)

local check = env ("CORVALE_VST3_CHECK")
if check == "presets" then
	for name in string.gmatch (env ("CORVALE_PRESETS"), "[^|]+") do
		for index, value in string.gmatch (env ("CORVALE_UNREAD"), "(%d+)=([^|]+)") do
			assert (ARDOUR.LuaAPI.set_processor_param (corvale, first_param + tonumber (index), tonumber (value)),
			        "changing parameter " .. index)
		end
		ARDOUR.LuaAPI.usleep (100000)
		local preset = plugin:preset_by_label (name)
		assert (preset, "no preset " .. name)
		assert (plugin:load_preset (preset), "loading " .. name .. " failed")
		ARDOUR.LuaAPI.usleep (100000)
		local values = {}
		for i = 0, param_count - 1 do
			values[#values + 1] = string.format ("%.9g", ARDOUR.LuaAPI.get_processor_param (corvale, first_param + i, true))
		end
		print ("preset " .. name .. ": " .. table.concat (values, " ") .. " latency " .. corvale:signal_latency ())
		io.stdout:flush ()
	end
elseif check == "latency" then
	print ("latency " .. corvale:signal_latency ())
	for _, value in ipairs ({1, 0}) do
		assert (ARDOUR.LuaAPI.set_processor_param (corvale, first_param + oversampling, value), "oversampling")
		ARDOUR.LuaAPI.usleep (300000)
		print ("latency " .. corvale:signal_latency ())
		io.stdout:flush ()
	end
else
	error ("unknown check " .. check)
end
print ("done")
io.stdout:flush ()
close_session ()
