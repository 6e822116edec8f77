// The data module lands here.
