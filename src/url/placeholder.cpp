// Replaced by the URL parser.
