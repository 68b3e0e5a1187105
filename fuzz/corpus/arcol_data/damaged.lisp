( "Arcol_1"
  ( "Version"
    "1.01 Beta")
  ( "Preferences"
    ( "FindText"
      "Note")
    ( "FindLevels"
      "-2"))
  ( "Results"
    ( "Neighbourhood"
      "0.001")
    ( "Motif length"
      "10")
    ( "Motif cardinality"
      "3")
    ( "Symmetry group"
      "4")
    ( "Gestalt paradigm"
      "3")
    ( "List of Melodic Motifs"
      ( "ML Layer"
        ( "Motif Layer")
        ( "Motif Layer"
          ( "Melodic Motif"
            ( "Motif's Presence"
              "0")
            ( "Motif's Content"
              "0")
            ( "Melodic Point List"
              ( "Melodic Point"
                ( "Parameter 1"
                  "0")
                ( "Parameter 2"
                  "60"))))
          ( "Melodic Motif"
            ( "Motif's Presence"
              "0")
            ( "Motif's Content"
              "0")
            ( "Melodic Point List"
              ( "Melodic Point"
                ( "Parameter 1"
                  "1")
                ( "Parameter 2"
                  "62"))))
          ( "Melodic Motif"
            ( "Motif's Presence"
              "0")
            ( "Motif's Content"
              "0")
            ( "Melodic Point List"
              ( "Melodic Point"
                ( "Parameter 1"
                  "2")
                ( "Parameter 2"
                  "64")))))
        ( "Motif Layer"
          ( "Melodic Motif"
            ( "Motif's Presence"
              "3")
            ( "Motif's Content"
              "2")
            ( "Melodic Point List"
              ( "Melodic Point"
                ( "Parameter 1"
                  "0")
                ( "Parameter 2"
                  "60"))
              ( "Melodic Point"
                ( "Parameter 1"
                  "1")
                ( "Parameter 2"
                  "62"))))
          ( "Melodic Motif"
            ( "Motif's Presence"
              "1.5")
            ( "Motif's Content"
              "1")
            ( "Melodic Point List"
              ( "Melodic Point"
                ( "Parameter 1"
                  "0")
                ( "Parameter 2"
                  "60"))))
          ( "Melodic Motif"
            ( "Motif's Presence"
              "3")
            ( "Motif's Content"
              "2")
            ( "Melodic Point List"
              ( "Melodic Point"
                ( "Parameter 1"
                  "1")
                ( "Parameter 2"
                  "62"))
              ( "Melodic Point"
                ( "Parameter 1"
                  "2")
                ( "Parameter 2"
                  "64")))))
        ( "Motif Layer"
          ( "Melodic Motif"
            ( "Motif's Presence"
              "1")
            ( "Motif's Content"
              "3.5")
            ( "Melodic Point List"
              ( "Melodic Point"
                ( "Parameter 1"
                  "0")
                ( "Parameter 2"
                  "60"))
              ( "Melodic Point"
                ( "Parameter 1"
                  "1")
                ( "Parameter 2"
                  "62"))
              ( "Melodic Point"
                ( "Parameter 1"
                  "2")
                ( "Parameter 2"
                  "64"))))))
      ( "ML Span"
        "10")
      ( "ML Card"
        "3"))
    ( "ArcolWeight List"
      ( "ArcolWeight Point"
        ( "Parameter 1"
          "0")
        ( "Parameter 2"
          "60")
        ( "ArcolWeight"
          "11"))
      ( "ArcolWeight Point"
        ( "Parameter 1"
          "1")
        ( "Parameter 2"
          "62")
        ( "ArcolWeight"
          "15.5"))
      ( "ArcolWeight Point"
        ( "Parameter 1"
          "2")
        ( "Parameter 2"
          "64")
        ( "ArcolWeight"
          "11")))
    ( "LastFoundPredicates"
      ( "Note"
        ( "Note"
          ( "E"
            "0")
          ( "H"
            "60"))
        ( "Note"
          ( "E"
            "1")
          ( "H"
            "62"))
        ( "Note"
          ( "E"
            "2")
          ( "H"
            "64"))))))