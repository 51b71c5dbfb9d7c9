ardour {
	["type"]    = "dsp",
	name        = "Corvale Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "Velt Mark",
	description = [[Stereo noise that is a function of the timeline position alone, silent while the transport stands; the host test computes the same samples to feed the renderer.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

-- Integer hashing of the sample position, then one division: the same double in any language,
-- rounded once to single precision by the buffer.
function dsp_run (ins, outs, n_samples)
	local pos = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	for c = 1, #outs do
		local o = outs[c]:array ()
		for i = 1, n_samples do
			local n = pos + i - 1
			if rolling and n >= 0 then
				o[i] = ((n * 2654435761 + c * 1234567891) % 4294967296) / 4294967296 * 1.6 - 0.8
			else
				o[i] = 0
			end
		end
	end
end
