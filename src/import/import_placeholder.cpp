// Statement readers land here.
